// CreateSharedHandle and OpenSharedHandle.
#include "d3d12/Device.h"
#include "d3d12/Fence.h"
#include "d3d12/Resource.h"
#include "d3d12/SharedHandle.h"
#include "d3d12/Validation.h"

#include <memory>

namespace sw {

HRESULT Device::CreateSharedHandle(ID3D12DeviceChild* object, const SECURITY_ATTRIBUTES*, DWORD, LPCWSTR name,
                                   HANDLE* handle) {
    // Cleared ahead of every check, so each failure below leaves the caller with a null handle.
    if (handle)
        *handle = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    if (!object || !handle)
        return E_INVALIDARG;
    if (name) {
        SW_UNSUPPORTED("named shared handles");
        return E_NOTIMPL;
    }
    // Stays false for any object that is neither a Resource nor a Fence, so other device children
    // end in the same error as an unshared resource.
    bool shareable = false;
    if (auto* resource = dynamic_cast<Resource*>(object)) {
        shareable = resource->HeapFlags() & D3D12_HEAP_FLAG_SHARED;
    } else if (auto* fence = dynamic_cast<Fence*>(object)) {
        shareable = fence->Flags() & D3D12_FENCE_FLAG_SHARED;
    }
    if (!shareable) {
        SW_VALIDATION_ERROR(
            "CreateSharedHandle: the object was not created shareable (D3D12_HEAP_FLAG_SHARED or "
            "D3D12_FENCE_FLAG_SHARED)");
        return E_INVALIDARG;
    }
    *handle = InsertHandle(std::make_shared<SharedObject>(object, m_luid));
    // A null handle from the table is the one failure left at this point.
    return *handle ? S_OK : E_OUTOFMEMORY;
}

HRESULT Device::OpenSharedHandle(HANDLE handle, REFIID riid, void** object) {
    if (object)
        *object = nullptr;
    if (FAILED(RemovedCheck()))
        return RemovedCheck();
    auto shared = LookupHandleAs<SharedObject>(handle);
    if (!shared)
        return E_INVALIDARG;
    // Compared by adapter and not by device pointer, so a handle stays usable from another device
    // object on the same adapter.
    const LUID owner = shared->AdapterLuid();
    if (owner.LowPart != m_luid.LowPart || owner.HighPart != m_luid.HighPart) {
        SW_VALIDATION_ERROR("OpenSharedHandle: the shared object belongs to another adapter");
        return E_INVALIDARG;
    }
    // The handle and its adapter have been checked by now, so S_FALSE confirms that opening would
    // get as far as the interface query.
    if (!object)
        return S_FALSE;
    return shared->Object()->QueryInterface(riid, object);
}

}  // namespace sw
