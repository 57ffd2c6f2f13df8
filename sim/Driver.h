// The simulated driver: its configuration, direct-mode setting, per-display state, faults, event
// dispatcher and trace, and the operations the library exports. One process-wide instance serves
// the exported entry point (ProcessDriver.h); tests build their own.
#pragma once

#include "Config.h"
#include "DirectModeSetting.h"
#include "DriverOptions.h"
#include "EventDispatcher.h"
#include "FaultTable.h"
#include "Trace.h"

#include <wrl/client.h>

#include <memory>
#include <mutex>
#include <optional>

namespace sim {

class CallTrace;

class Driver {
  public:
    explicit Driver(DriverOptions options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // False when the configuration file was rejected: every operation then fails with
    // kStatusInvalidConfiguration.
    bool configValid() const { return m_configValid; }
    // Stops the event thread and writes the trace summary; later calls do nothing.
    void Shutdown();

    ZvStatus DmEnable(uint32_t vendorId, uint32_t flags);
    ZvStatus DmDisable(uint32_t vendorId, uint32_t flags);
    ZvStatus DmEnumDisplays(uint32_t vendorId, uint32_t* count, DisplayEntry* displays, uint32_t flags);
    ZvStatus ZvGetGpuFromDisplayId(uint32_t displayId, ZvPhysicalGpuHandle* gpu);
    ZvStatus ZvGetEdid(ZvPhysicalGpuHandle gpu, uint32_t displayId, EdidRecord* edid);
    ZvStatus ZvGetGpuAdapter(ZvPhysicalGpuHandle gpu, IDXGIAdapter** adapter);
    ZvStatus DmGetModes(const DisplayEntry* display, uint32_t* count, void* modes, uint32_t which);
    ZvStatus ZvRegisterEventCallback(const EventRegistration* registration, uint64_t* handle);
    ZvStatus ZvUnregisterEventCallback(uint64_t handle);
    // Every operation not modelled yet.
    ZvStatus NotImplemented(Op op);

  private:
    struct DisplayState {
        bool connected = false;
        std::optional<size_t> currentMode;  // index into the display's modes
    };

    ZvStatus SetDirectMode(Op op, uint32_t vendorId, uint32_t flags, bool enabled);
    // The status a call ends with before doing anything (rejected configuration, injected fault).
    std::optional<ZvStatus> Gate(Op op);
    std::optional<size_t> FindDisplay(uint32_t displayId) const;        // known and connected
    std::optional<size_t> FindListedDisplay(uint32_t displayId) const;  // also in direct mode
    std::optional<size_t> GpuIndex(ZvPhysicalGpuHandle gpu) const;
    std::optional<EventDispatcher::Delivery> ApplyEvent(const EventConfig& event);

    Trace::Clock::time_point m_start;
    DriverOptions m_options;
    Trace m_trace;
    bool m_configValid = true;
    Config m_config;
    std::unique_ptr<DirectModeSetting> m_directMode;
    std::unique_ptr<FaultTable> m_faults;

    mutable std::mutex m_mutex;  // guards the members below
    std::vector<DisplayState> m_displays;
    std::vector<Microsoft::WRL::ComPtr<IDXGIAdapter1>> m_adapters;  // registered on first use
    bool m_shutDown = false;

    // Last: its thread calls ApplyEvent, so it stops before the members above go away.
    std::unique_ptr<EventDispatcher> m_events;
};

}  // namespace sim
