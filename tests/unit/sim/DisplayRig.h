// A display taken for presenting, on a clock the test moves: a driver, a device on the display's
// GPU with a queue and a command list, the display acquired, and the few steps a present test
// takes (surfaces, mode, clearing a surface, presenting, reading the trace).
#pragma once

#include "unit/sim/ManualClock.h"
#include "unit/sim/SimTestSupport.h"

#include <windows.h>
#include <d3d12.h>
#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include <array>
#include <map>

namespace simtest {

using Microsoft::WRL::ComPtr;

// A configuration of one display (vendor kVendor, id kDefaultDisplayId) with `modes` (the
// configuration's own spelling) and any further display keys in `extra`; small modes keep the
// software GPU quick.
json RigConfig(const json& modes, const json& extra = json::object());
// The modes most rigs use: 64x32 at 90 Hz in each surface format (21, 22, 31, 32, 113), then 64x32
// at 60000/1001 Hz in format 21.
json RigModes();

class DisplayRig {
  public:
    explicit DisplayRig(const json& config);
    ~DisplayRig();

    // False when setting up failed (the failure is already reported).
    bool ready() const { return m_ready; }
    sim::Driver& driver() { return sim.driver(); }

    // A version-2 mode record of the configuration's mode `index`.
    ZV_DIRECT_MODE_INFO ModeRecord(size_t index) const;
    // 0 (and a failure reported) when the driver refuses.
    ZvSurfaceHandle CreateSurface(size_t mode);
    // The surface as this rig's device opened it from its shared handle.
    ID3D12Resource* Texture(ZvSurfaceHandle surface) const { return m_opened.at(surface).Get(); }
    // Sets mode `index`; its vblanks count from the clock's time now.
    bool SetMode(size_t index);
    sim::Clock::time_point Vblank(uint64_t n) const;
    [[nodiscard]] bool AdvanceToVblank(uint64_t n) { return clock->AdvanceTo(Vblank(n)); }

    // Resets the list and records a clear of `surface` to `rgba`, leaving the surface in PRESENT
    // and the list open.
    void RecordClear(ZvSurfaceHandle surface, const std::array<float, 4>& rgba);
    // Closes the list and executes it.
    void Submit();
    // Waits for everything queued so far.
    void FinishGpu();
    ZvStatus Present(ZvSurfaceHandle surface, uint32_t type);
    HANDLE PresentEvent();
    HANDLE VsyncEvent();

    // The trace's scan-out objects so far.
    std::vector<json> Scanouts() const;
    // Shuts the driver down and returns the trace's summary.
    json Summary();

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DriverHarness sim;
    DisplayEntry display = Entry(kDefaultDisplayId);
    ComPtr<ID3D12Device> device;
    ComPtr<ID3D12CommandQueue> queue;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList> list;

  private:
    json m_modes;
    bool m_ready = false;
    ComPtr<ID3D12Fence> m_fence;
    HANDLE m_fenceEvent = nullptr;
    uint64_t m_fenceValue = 0;
    ComPtr<ID3D12DescriptorHeap> m_rtvHeap;
    std::map<ZvSurfaceHandle, ComPtr<ID3D12Resource>> m_opened;  // by the surface's shared handle
    sim::Clock::time_point m_modeStart;
    uint32_t m_rateNumerator = 1;
    uint32_t m_rateDenominator = 1;
};

// When the waitable object is signalled, without waiting.
bool IsSignalled(HANDLE handle);

}  // namespace simtest
