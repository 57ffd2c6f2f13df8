// A DXGI adapter of the software GPU, registered by the display driver through SwRegisterAdapter.
// Adapters live for the process: the registry keeps one reference to each.
#pragma once

#include "dxgi/PrivateData.h"

#include <d3dcommon.h>
#include <dxgi.h>

#include <atomic>
#include <mutex>

namespace sw {

class SwAdapter final : public IDXGIAdapter1 {
  public:
    SwAdapter(const wchar_t* description, LUID luid, D3D_FEATURE_LEVEL featureLevel, UINT vendorId,
              UINT deviceId);

    // Internal accessors for the Direct3D 12 device.
    D3D_FEATURE_LEVEL FeatureLevel() const;
    LUID Luid() const { return m_luid; }
    // Re-registration of the same LUID replaces what the driver said about it.
    void Update(const wchar_t* description, D3D_FEATURE_LEVEL featureLevel, UINT vendorId, UINT deviceId);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDXGIObject
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID name, UINT dataSize, const void* data) override;
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID name, const IUnknown* unknown) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID name, UINT* dataSize, void* data) override;
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override;
    // IDXGIAdapter
    HRESULT STDMETHODCALLTYPE EnumOutputs(UINT output, IDXGIOutput** ppOutput) override;
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID interfaceName,
                                                    LARGE_INTEGER* umdVersion) override;
    // IDXGIAdapter1
    HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* desc) override;

  private:
    ~SwAdapter() = default;

    const LUID m_luid;
    mutable std::mutex m_mutex;
    DXGI_ADAPTER_DESC1 m_desc{};
    D3D_FEATURE_LEVEL m_featureLevel;
    std::atomic<ULONG> m_refCount{1};
    PrivateData m_privateData;
};

// The adapter behind an interface pointer (IUnknown, IDXGIAdapter, ...), or null when it is not one.
SwAdapter* AdapterFromInterface(IUnknown* unknown);
// The first adapter registered, or null before the driver registered any.
SwAdapter* DefaultAdapter();
// The adapter with this LUID, or null.
SwAdapter* AdapterByLuid(LUID luid);
// Registered adapters in order of registration (index past the end gives null).
SwAdapter* AdapterAt(UINT index);

}  // namespace sw
