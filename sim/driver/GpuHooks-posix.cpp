/*
 * Passes each request unchanged to the software GPU's driver hooks and hands their HRESULTs back
 * as they come.
 */
#include "sim/driver/GpuHooks.h"

namespace sim {

HRESULT RemoveDevices(IUnknown* device, HRESULT reason) {
    return SwRemoveDevice(device, reason);
}

HRESULT LockSurfacePixels(ID3D12Resource* surface, SwPixels* pixels) {
    return SwLockPixels(surface, pixels);
}

void UnlockSurfacePixels(ID3D12Resource* surface) {
    SwUnlockPixels(surface);
}

}  // namespace sim
