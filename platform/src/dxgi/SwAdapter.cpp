/*
 * Implements the adapter object that stands for one registered GPU. The constructor fills in the
 * fixed memory sizes and the LUID, then leaves the rest to Update, which a repeated registration
 * calls again on the live object. For that reason the description and the feature level are read
 * and written under m_mutex. Private data is passed on to m_privateData, which has a lock of its
 * own.
 */
#include "dxgi/SwAdapter.h"

#include "debug/Debug.h"

#include <cwchar>

namespace sw {
namespace {

// Plausible fixed sizes for a discrete GPU with 8 GiB of its own memory.
constexpr SIZE_T kDedicatedVideoMemory = SIZE_T{8} << 30;
constexpr SIZE_T kDedicatedSystemMemory = 0;
// Shifted as SIZE_T because 16 << 30 = 17,179,869,184 does not fit an int.
constexpr SIZE_T kSharedSystemMemory = SIZE_T{16} << 30;

}  // namespace

SwAdapter::SwAdapter(const wchar_t* description, LUID luid, D3D_FEATURE_LEVEL featureLevel, UINT vendorId,
                     UINT deviceId)
    : m_luid(luid), m_featureLevel(featureLevel) {
    // m_desc starts zeroed, so the fields set neither here nor in Update, SubSysId and Revision,
    // read as 0.
    m_desc.DedicatedVideoMemory = kDedicatedVideoMemory;
    m_desc.DedicatedSystemMemory = kDedicatedSystemMemory;
    m_desc.SharedSystemMemory = kSharedSystemMemory;
    m_desc.AdapterLuid = luid;
    m_desc.Flags = DXGI_ADAPTER_FLAG_NONE;
    Update(description, featureLevel, vendorId, deviceId);
}

void SwAdapter::Update(const wchar_t* description, D3D_FEATURE_LEVEL featureLevel, UINT vendorId,
                       UINT deviceId) {
    // SwRegisterAdapter calls this with the registry's mutex held, so the lock order is registry
    // first, then adapter. Looking up an adapter while holding m_mutex could deadlock.
    std::lock_guard lock(m_mutex);
    // Longer names are cut to fit, always terminated.
    std::wmemset(m_desc.Description, 0, DXGI_MAX_ADAPTER_DESCRIPTION);
    // Stops one short of the array, so the last element keeps the zero written above.
    std::wcsncpy(m_desc.Description, description, DXGI_MAX_ADAPTER_DESCRIPTION - 1);
    m_desc.VendorId = vendorId;
    m_desc.DeviceId = deviceId;
    m_featureLevel = featureLevel;
}

D3D_FEATURE_LEVEL SwAdapter::FeatureLevel() const {
    std::lock_guard lock(m_mutex);
    return m_featureLevel;
}

HRESULT SwAdapter::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    // The four interfaces form one inheritance chain, so the same pointer serves for each of them.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDXGIObject) || riid == __uuidof(IDXGIAdapter) ||
        riid == __uuidof(IDXGIAdapter1)) {
        AddRef();
        *object = static_cast<IDXGIAdapter1*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SwAdapter::AddRef() {
    return ++m_refCount;
}

// The registry's reference keeps the count above zero, so the adapter is never deleted.
ULONG SwAdapter::Release() {
    ULONG count = --m_refCount;
    // The count starts at 1 for the registry, so reaching 0 means a caller released more often
    // than it added references.
    SW_ASSERT(count > 0);
    return count;
}

HRESULT SwAdapter::SetPrivateData(REFGUID name, UINT dataSize, const void* data) {
    return m_privateData.Set(name, dataSize, data);
}

HRESULT SwAdapter::SetPrivateDataInterface(REFGUID name, const IUnknown* unknown) {
    return m_privateData.SetInterface(name, unknown);
}

HRESULT SwAdapter::GetPrivateData(REFGUID name, UINT* dataSize, void* data) {
    return m_privateData.Get(name, dataSize, data);
}

HRESULT SwAdapter::GetParent(REFIID riid, void** parent) {
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    // Adapters come from the driver, not from a factory: hand out a new one, as enumerating would.
    return CreateDXGIFactory1(riid, parent);
}

HRESULT SwAdapter::EnumOutputs(UINT, IDXGIOutput** ppOutput) {
    // Head-mounted displays in direct mode are hidden from the desktop: the adapter has no outputs.
    if (!ppOutput)
        return E_INVALIDARG;
    *ppOutput = nullptr;
    // The code that ends a caller's enumeration loop, here already at index 0.
    return DXGI_ERROR_NOT_FOUND;
}

HRESULT SwAdapter::GetDesc(DXGI_ADAPTER_DESC* desc) {
    if (!desc)
        return E_INVALIDARG;
    // Going through GetDesc1 gives a copy made under the lock, so the fields below all come from
    // the same registration.
    DXGI_ADAPTER_DESC1 full;
    GetDesc1(&full);
    std::wmemcpy(desc->Description, full.Description, DXGI_MAX_ADAPTER_DESCRIPTION);
    desc->VendorId = full.VendorId;
    desc->DeviceId = full.DeviceId;
    desc->SubSysId = full.SubSysId;
    desc->Revision = full.Revision;
    desc->DedicatedVideoMemory = full.DedicatedVideoMemory;
    desc->DedicatedSystemMemory = full.DedicatedSystemMemory;
    desc->SharedSystemMemory = full.SharedSystemMemory;
    desc->AdapterLuid = full.AdapterLuid;
    return S_OK;
}

HRESULT SwAdapter::CheckInterfaceSupport(REFGUID, LARGE_INTEGER*) {
    SW_UNIMPLEMENTED("IDXGIAdapter::CheckInterfaceSupport");
    return E_NOTIMPL;
}

HRESULT SwAdapter::GetDesc1(DXGI_ADAPTER_DESC1* desc) {
    if (!desc)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    *desc = m_desc;
    return S_OK;
}

}  // namespace sw
