/*
 * Implements the DXGI factory and the exported function that creates one. The factory keeps no
 * adapter list: EnumAdapters goes through EnumAdapters1, which asks the registry on each call, so
 * adapters registered later show up in existing factories too. Calls about windows, swap chains
 * and software adapters are logged and return E_NOTIMPL.
 */
#include "dxgi/SwFactory.h"

#include "debug/Debug.h"
#include "dxgi/SwAdapter.h"

#include <new>

namespace sw {

HRESULT SwFactory::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDXGIObject) || riid == __uuidof(IDXGIFactory) ||
        riid == __uuidof(IDXGIFactory1)) {
        AddRef();
        *object = static_cast<IDXGIFactory1*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SwFactory::AddRef() {
    return ++m_refCount;
}

ULONG SwFactory::Release() {
    // Kept in a local because m_refCount no longer exists after the delete.
    ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT SwFactory::SetPrivateData(REFGUID name, UINT dataSize, const void* data) {
    return m_privateData.Set(name, dataSize, data);
}

HRESULT SwFactory::SetPrivateDataInterface(REFGUID name, const IUnknown* unknown) {
    return m_privateData.SetInterface(name, unknown);
}

HRESULT SwFactory::GetPrivateData(REFGUID name, UINT* dataSize, void* data) {
    return m_privateData.Get(name, dataSize, data);
}

HRESULT SwFactory::GetParent(REFIID, void** parent) {
    // A factory is the top of the DXGI object tree.
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    return E_NOINTERFACE;
}

HRESULT SwFactory::EnumAdapters(UINT adapter, IDXGIAdapter** ppAdapter) {
    if (!ppAdapter)
        return DXGI_ERROR_INVALID_CALL;
    // An IDXGIAdapter** cannot be passed as an IDXGIAdapter1**, hence the local. It stays null on
    // failure, and so does the caller's pointer.
    IDXGIAdapter1* found = nullptr;
    HRESULT hr = EnumAdapters1(adapter, &found);
    *ppAdapter = found;
    return hr;
}

HRESULT SwFactory::MakeWindowAssociation(HWND, UINT) {
    SW_UNIMPLEMENTED("IDXGIFactory::MakeWindowAssociation");
    return E_NOTIMPL;
}

HRESULT SwFactory::GetWindowAssociation(HWND*) {
    SW_UNIMPLEMENTED("IDXGIFactory::GetWindowAssociation");
    return E_NOTIMPL;
}

HRESULT SwFactory::CreateSwapChain(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain** swapChain) {
    SW_UNIMPLEMENTED("IDXGIFactory::CreateSwapChain");
    // Cleared so that a caller who ignores the result does not go on with a stale pointer.
    if (swapChain)
        *swapChain = nullptr;
    return E_NOTIMPL;
}

HRESULT SwFactory::CreateSoftwareAdapter(HMODULE, IDXGIAdapter** ppAdapter) {
    SW_UNIMPLEMENTED("IDXGIFactory::CreateSoftwareAdapter");
    if (ppAdapter)
        *ppAdapter = nullptr;
    return E_NOTIMPL;
}

HRESULT SwFactory::EnumAdapters1(UINT adapter, IDXGIAdapter1** ppAdapter) {
    if (!ppAdapter)
        return DXGI_ERROR_INVALID_CALL;
    SwAdapter* found = AdapterAt(adapter);
    // A caller counting up from 0 stops at this code, so it marks the end of the list rather than
    // a fault.
    if (!found) {
        *ppAdapter = nullptr;
        return DXGI_ERROR_NOT_FOUND;
    }
    // This reference belongs to the caller; the registry keeps its own.
    found->AddRef();
    *ppAdapter = found;
    return S_OK;
}

// The list only grows by driver registration, which a real system would report as a change;
// the tool never registers adapters itself, so the factory stays current.
BOOL SwFactory::IsCurrent() {
    return TRUE;
}

}  // namespace sw

EXTERN_C HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** ppFactory) {
    if (!ppFactory)
        return DXGI_ERROR_INVALID_CALL;
    *ppFactory = nullptr;
    // With nothrow a failed allocation gives null and becomes E_OUTOFMEMORY, instead of an
    // exception leaving a C function.
    auto* factory = new (std::nothrow) sw::SwFactory;
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, ppFactory);
    // Drops the creator's reference. On success the count goes from 2 to the caller's 1; for an
    // unsupported riid it goes from 1 to 0 and the factory is deleted here.
    factory->Release();
    return hr;
}
