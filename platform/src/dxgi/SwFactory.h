// The DXGI factory: enumerates the adapters the driver registered, in order of registration.
#pragma once

#include "dxgi/PrivateData.h"

#include <dxgi.h>

#include <atomic>

namespace sw {

// A reference-counted object whose only state is its count and its private data. Adapters come
// from the process-wide registry, so all factories list the same ones. It must be created with
// new, since the last Release deletes it.
class SwFactory final : public IDXGIFactory1 {
  public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDXGIObject
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID name, UINT dataSize, const void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID name, const IUnknown* unknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID name, UINT* dataSize, void* data) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override;
    // IDXGIFactory
    HRESULT STDMETHODCALLTYPE EnumAdapters(UINT adapter, IDXGIAdapter** ppAdapter) override;
    // This method and the next three are logged and refused with E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) override;
    HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* window) override;
    HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                              IDXGISwapChain** swapChain) override;
    HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE module, IDXGIAdapter** ppAdapter) override;
    // IDXGIFactory1
    HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT adapter, IDXGIAdapter1** ppAdapter) override;
    BOOL STDMETHODCALLTYPE IsCurrent() override;

  private:
    // Private, so outside code can neither delete a factory nor put one on the stack; Release is
    // the way to end it.
    ~SwFactory() = default;

    // Starts at 1 for the creator, which CreateDXGIFactory1 gives up after its QueryInterface.
    std::atomic<ULONG> m_refCount{1};
    PrivateData m_privateData;
};

}  // namespace sw
