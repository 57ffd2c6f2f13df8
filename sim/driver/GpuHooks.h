// What the driver asks of the GPU beyond Direct3D: removing a device, and reading a surface's pixels
// for scan-out. Linux (GpuHooks-posix.cpp): the software GPU's driver hooks. Windows
// (GpuHooks-win32.cpp): a user-mode DLL can do neither, so both fail with E_NOTIMPL.
#pragma once

#include <sw_driver.h>

namespace sim {

// Removes every device on the adapter that owns `device`; later calls on them report `reason`.
HRESULT RemoveDevices(IUnknown* device, HRESULT reason);
// The surface's pixels, valid until UnlockSurfacePixels; GPU writes to it wait meanwhile.
HRESULT LockSurfacePixels(ID3D12Resource* surface, SwPixels* pixels);
void UnlockSurfacePixels(ID3D12Resource* surface);

}  // namespace sim
