// The Direct3D 11 textures of the 11-on-12 layer: a wrapped Direct3D 12 resource (with the in- and
// out-states it was wrapped with), or a staging texture whose memory is a Direct3D 12 readback or
// upload buffer laid out as a copy footprint.
#pragma once

#include "d3d12/D3D12ComObject.h"
#include "d3d12/Resource.h"
#include "dxgi/PrivateData.h"

#include <d3d11on12.h>

namespace sw {

class Device11;

class Texture11 final : public ComObject<ID3D11Texture2D, ID3D11Resource, ID3D11DeviceChild, IUnknown> {
  public:
    // A wrapped Direct3D 12 texture.
    Texture11(Device11* device, Resource* resource, const D3D11_RESOURCE_FLAGS& flags,
              D3D12_RESOURCE_STATES inState, D3D12_RESOURCE_STATES outState);
    // A staging texture backed by `buffer`, which holds subresource 0 at `footprint`.
    Texture11(Device11* device, const D3D11_TEXTURE2D_DESC& desc, Resource* buffer,
              const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& footprint);

    static Texture11* FromInterface(ID3D11Resource* resource) { return dynamic_cast<Texture11*>(resource); }
    bool IsStaging() const { return m_desc.Usage == D3D11_USAGE_STAGING; }
    Resource* Resource12() const { return m_resource.Get(); }
    const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& Footprint() const { return m_footprint; }

    // Wrapped resources: acquired between Acquire- and ReleaseWrappedResources; `state` is the
    // Direct3D 12 state the recorded work has left the resource in.
    bool acquired = false;
    D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_COMMON;
    const D3D12_RESOURCE_STATES inState = D3D12_RESOURCE_STATE_COMMON;
    const D3D12_RESOURCE_STATES outState = D3D12_RESOURCE_STATE_COMMON;
    // Staging textures: the flush that carries the last copy into it, and whether it is mapped.
    uint64_t pendingWriteFlush = 0;
    bool mapped = false;

    // ID3D11DeviceChild
    void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* size, void* data) override {
        return m_privateData.Get(guid, size, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT size, const void* data) override {
        return m_privateData.Set(guid, size, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override {
        return m_privateData.SetInterface(guid, data);
    }
    // ID3D11Resource
    void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* dimension) override {
        if (dimension)
            *dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    }
    void STDMETHODCALLTYPE SetEvictionPriority(UINT priority) override { m_evictionPriority = priority; }
    UINT STDMETHODCALLTYPE GetEvictionPriority() override { return m_evictionPriority; }
    // ID3D11Texture2D
    void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* desc) override {
        if (desc)
            *desc = m_desc;
    }

  private:
    ~Texture11() override;

    Device11* const m_device;  // holds a reference
    Ref<Resource> m_resource;
    D3D11_TEXTURE2D_DESC m_desc{};
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT m_footprint{};
    UINT m_evictionPriority = 0;
    PrivateData m_privateData;
};

}  // namespace sw
