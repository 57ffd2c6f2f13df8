// What the driver knows about one display while it runs. Guarded by the driver's mutex.
#pragma once

#include "sim/driver/ModeRecord.h"
#include "sim/timing/VblankClock.h"

#include <windows.h>
#include <d3d12.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>

namespace sim {

// A presented frame waiting for its GPU work and a vblank.
struct PendingPresent {
    ZvSurfaceHandle surface = 0;
    uint64_t fenceValue = 0;  // of the display's fence, reached when the frame's GPU work is done
    uint64_t seq = 0;
};

struct DisplayState {
    bool connected = false;
    Microsoft::WRL::ComPtr<ID3D12Device> device;  // the acquirer's; null while the display is free
    std::optional<size_t> currentMode;            // index into the display's modes
    DscSettings currentDsc;
    bool poweredOn = true;
    bool blanked = false;
    // Runs while the display is acquired, connected and on, with a mode set.
    std::optional<VblankClock> vblank;
    uint64_t vblanksOfClock = 0;  // vblanks of `vblank` already handled
    // Created on first request, closed when the display is released.
    HANDLE presentEvent = nullptr;
    HANDLE vsyncEvent = nullptr;
    // Signalled on the presenting queue after each frame's work; created on the first present.
    Microsoft::WRL::ComPtr<ID3D12Fence> fence;
    uint64_t fenceValue = 0;
    std::optional<PendingPresent> pending;
    uint64_t presents = 0;  // accepted presents of this display; numbers the frames
};

}  // namespace sim
