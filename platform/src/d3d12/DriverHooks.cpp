// The driver-side hooks of sw_driver.h that belong to the software GPU: device removal and scan-out.
#include <sw_driver.h>

#include "d3d12/Device.h"
#include "d3d12/DeviceRegistry.h"
#include "d3d12/Resource.h"

#include <shared_mutex>

HRESULT SwRemoveDevice(IUnknown* device, HRESULT reason) {
    sw::Device* ours = sw::Device::FromInterface(device);
    if (!ours)
        return E_INVALIDARG;
    sw::DeviceRegistry::RemoveAll(ours->AdapterLuid(), reason);
    return S_OK;
}

// The lock shuts out GPU writes while the driver reads; the driver must not wait for GPU work while it
// holds pixels.
HRESULT SwLockPixels(ID3D12Resource* resource, SwPixels* pixels) {
    sw::Resource* ours = sw::Resource::FromInterface(resource);
    if (!ours || !pixels || ours->IsBuffer())
        return E_INVALIDARG;
    ours->ContentLock().lock_shared();
    const sw::SubresourceLayout& layout = ours->Layout(0);
    *pixels = {ours->Desc().Format, layout.width, layout.height, layout.rowPitch,
               ours->Data() + layout.offset};
    return S_OK;
}

void SwUnlockPixels(ID3D12Resource* resource) {
    if (sw::Resource* ours = sw::Resource::FromInterface(resource))
        ours->ContentLock().unlock_shared();
}
