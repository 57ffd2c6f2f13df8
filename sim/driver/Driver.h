// The simulated driver: its configuration, direct-mode setting, per-display state, surfaces, frame
// notifiers, faults, event dispatcher, timing thread and trace, and the operations the library
// exports. One process-wide instance serves the exported entry point (ProcessDriver.h); tests build
// their own.
#pragma once

#include "sim/driver/CallTrace.h"
#include "sim/timing/Clock.h"
#include "sim/config/Config.h"
#include "sim/state/DirectModeSetting.h"
#include "sim/driver/DisplayState.h"
#include "sim/driver/DriverOptions.h"
#include "sim/driver/EventDispatcher.h"
#include "sim/driver/FaultTable.h"
#include "sim/driver/NotifierTable.h"
#include "sim/driver/PixelHolds.h"
#include "sim/scanout/ScanoutThread.h"
#include "sim/driver/ScanoutWatchers.h"
#include "sim/driver/Surface.h"
#include "sim/timing/TimingThread.h"
#include "sim/trace/Trace.h"

#include <wrl/client.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace sim {

// Why the driver stops: the library is unloaded (what the caller never gave back is a leak), or the
// process is ending (what it still holds is given back at exit, as the OS would, and counted so).
enum class ShutdownCause { Unload, ProcessExit };

class Driver {
  public:
    explicit Driver(DriverOptions options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // False when the configuration file was rejected: every operation then fails with
    // kStatusInvalidConfiguration.
    bool configValid() const { return m_configValid; }
    // Whoever watches the frames shown; the trace's checksum line is one when tracing is on.
    void AddScanoutSink(std::shared_ptr<ScanoutSink> sink);
    void RemoveScanoutSink(const ScanoutSink* sink);
    // Returns once every frame latched so far has been through the scan-out sinks.
    void WaitForScanouts();
    // Each display's state and mode, for the panel window.
    std::vector<DisplaySnapshot> DisplaySnapshots() const;
    // Stops the driver's threads, writes the trace summary and gives back whatever the caller left
    // (surfaces, registrations, events, notifiers, devices); later calls do nothing. At process exit
    // the summary's leaks are zero and what was given back is under "releasedAtExit".
    void Shutdown(ShutdownCause cause = ShutdownCause::Unload);

    // The operations the library exports, one member per entry of ZVAPI_OPERATIONS (DmEnable,
    // DmEnumDisplays, ...), with the list's signature: direct mode and display information in
    // DriverDisplayOps.cpp; acquisition, mode and display state in DriverAcquireOps.cpp; surfaces in
    // DriverSurfaceOps.cpp; events and presents in DriverPresentOps.cpp; frame notifiers in
    // DriverNotifierOps.cpp; event callbacks in Driver.cpp.
#define ZVAPI_MEMBER(identifier, value, name, Method, parameters, arguments) ZvStatus Method parameters;
    ZVAPI_OPERATIONS(ZVAPI_MEMBER)
#undef ZVAPI_MEMBER

  private:
    // A frame that latched, for the scan-out sinks: its pixels are held and handed over after the
    // driver's mutex is let go.
    struct Latched {
        ScanoutFrame frame;
        Microsoft::WRL::ComPtr<ID3D12Resource> texture;  // null: blanked
    };
    struct Counters {
        uint64_t presents = 0;
        uint64_t shown = 0;
        uint64_t dropped = 0;
        uint64_t vblanks = 0;
    };

    ZvStatus SetDirectMode(Op op, uint32_t vendorId, uint32_t flags, bool enabled);
    ZvStatus GetDisplayEvent(Op op, const DisplayEntry* display, HANDLE* event);
    // How every operation opens: its trace line, started with the arguments known on entry (in the
    // order given, null ones left out) and then, for an operation that takes one, the mode record's
    // version word and known fields; then the gate. The gate refuses the call (call.Refusal()) with
    // the status it ends with before doing anything: a rejected configuration or an injected fault.
    // An injected -208 on dmAcquireDisplay or dmSetMode is a warning instead: the call is carried
    // out and answers -208 for 0.
    CallTrace Open(Op op, std::initializer_list<TraceArg> args, const void* modeRecord = nullptr);
    std::optional<size_t> KnownDisplay(uint32_t displayId) const;       // whatever its state
    std::optional<size_t> FindDisplay(uint32_t displayId) const;        // known and connected
    std::optional<size_t> FindListedDisplay(uint32_t displayId) const;  // also in direct mode
    std::optional<size_t> GpuIndex(ZvPhysicalGpuHandle gpu) const;
    std::optional<EventDispatcher::Delivery> ApplyEvent(const EventConfig& event);

    // With m_mutex held: the acquired display an operation names, or the status that refuses it
    // (unknown, not acquired, and with `needConnected` unplugged).
    ZvStatus CheckAcquired(const DisplayEntry* display, bool needConnected, size_t& index) const;
    // A mode record's version word and, for a known layout, its fields.
    static void TraceModeRecord(CallTrace& call, const void* record);
    // With m_mutex held: the display's mode a record asks for, or the status that refuses it.
    // `forSurface` reads a record whose version word is 0 as version 1 (FindSurfaceModeLayout).
    ZvStatus CheckModeRecord(size_t display, const void* record, CallTrace& call, size_t& mode,
                             DscSettings& dsc, bool forSurface) const;

    // Timing (DriverTiming.cpp), all but AdvanceTime with m_mutex held.
    std::optional<Clock::time_point> AdvanceTime(Clock::time_point now);
    // Starts the display's vblank clock if it should run and does not, stops it if it should not.
    void UpdateVblanks(DisplayState& state, size_t index, Clock::time_point now);
    // A frame waiting for its vblank is dropped: replaced by a newer one, or discarded because the
    // display stopped showing frames. A discarded frame still sets the present event, so a caller
    // waiting for it is not left waiting for a vblank that will not come.
    void ReplacePending(DisplayState& state);
    void DiscardPending(DisplayState& state);
    void Vblank(DisplayState& state, size_t index, Clock::time_point at, std::vector<Latched>& latched);
    // On the timing thread: holds the frames' pixels and hands them to the scan-out thread, and lets
    // go of the pixels of the frames it is done with.
    void HandOverScanouts(std::vector<Latched>& latched);
    // On the timing thread as it ends: waits for the scan-out and lets go of every hold.
    void FinishScanouts();
    // Gives back what an acquisition holds: events, fence, device; the mode and vblanks stop.
    void ReleaseAcquisition(DisplayState& state);

    Trace::Clock::time_point m_start;
    DriverOptions m_options;
    std::shared_ptr<Clock> m_clock;
    Trace m_trace;
    bool m_configValid = true;
    Config m_config;
    std::unique_ptr<DirectModeSetting> m_directMode;
    std::unique_ptr<FaultTable> m_faults;
    NotifierTable m_notifiers;

    mutable std::mutex m_mutex;  // guards the members below
    std::vector<DisplayState> m_displays;
    std::vector<Microsoft::WRL::ComPtr<IDXGIAdapter1>> m_adapters;  // registered on first use
    std::map<ZvSurfaceHandle, Surface> m_surfaces;
    uint32_t m_surfacesCreated = 0;
    Counters m_counters;
    bool m_shutDown = false;

    // Last: their threads call AdvanceTime and ApplyEvent, so they stop before the members above go.
    // The scan-out thread reads pixels the timing thread holds (only that thread touches m_holds).
    PixelHolds m_holds;
    std::unique_ptr<ScanoutWatchers> m_watchers;  // stopped at shutdown, after the scan-out thread
    std::unique_ptr<ScanoutThread> m_scanout;
    std::unique_ptr<TimingThread> m_timing;
    std::unique_ptr<EventDispatcher> m_events;
};

}  // namespace sim
