// Windows has no such hooks: a scripted deviceRemoved removes nothing and the scan-out reads no pixels.
#include "sim/driver/GpuHooks.h"

namespace sim {

HRESULT RemoveDevices(IUnknown*, HRESULT) {
    return E_NOTIMPL;
}

HRESULT LockSurfacePixels(ID3D12Resource*, SwPixels*) {
    return E_NOTIMPL;
}

void UnlockSurfacePixels(ID3D12Resource*) {}

}  // namespace sim
