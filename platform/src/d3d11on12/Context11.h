// The immediate context of the 11-on-12 layer. Its work is recorded into a Direct3D 12 command list and
// submitted, in order with everything else, to the Direct3D 12 queue the device was created with:
// on Flush, and when a Map needs the results.
#pragma once

#include "d3d12/CommandList.h"
#include "d3d12/CommandQueue.h"
#include "d3d12/D3D12ComObject.h"
#include "d3d12/Fence.h"
#include "dxgi/PrivateData.h"

#include <d3d11on12.h>

#include <mutex>
#include <vector>

namespace sw {

class Device11;
class Texture11;

class Context11 final : public ID3D11DeviceContext {
  public:
    Context11(Device11& device, CommandQueue* queue);
    ~Context11();
    HRESULT Init();

    // Used by ReleaseWrappedResources: brings a wrapped resource to `state` in the recorded work.
    void TransitionWrapped(Texture11& texture, D3D12_RESOURCE_STATES state);
    void FlushWork();

    // IUnknown: the context shares the device's reference count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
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

    // What the layer implements.
    HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP mapType,
                                  UINT mapFlags, D3D11_MAPPED_SUBRESOURCE* mapped) override;
    void STDMETHODCALLTYPE Unmap(ID3D11Resource* resource, UINT subresource) override;
    void STDMETHODCALLTYPE CopyResource(ID3D11Resource* dst, ID3D11Resource* src) override;
    void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* dst, UINT dstSubresource, UINT dstX,
                                                 UINT dstY, UINT dstZ, ID3D11Resource* src,
                                                 UINT srcSubresource, const D3D11_BOX* srcBox) override;
    void STDMETHODCALLTYPE ClearState() override {}  // no pipeline state is modelled, so nothing to clear
    void STDMETHODCALLTYPE Flush() override { FlushWork(); }
    D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() override { return D3D11_DEVICE_CONTEXT_IMMEDIATE; }
    UINT STDMETHODCALLTYPE GetContextFlags() override { return 0; }

#include "d3d11on12/Context11Unimplemented.inc"

  private:
    struct Allocator {
        Ref<ID3D12CommandAllocator> allocator;
        uint64_t flush;  // the flush that last submitted work recorded with it
    };

    // Opens the command list if it is closed.
    bool Record();
    // Brings a resource used by the context to a state with the bits of `needed`.
    void Require(Texture11& texture, D3D12_RESOURCE_STATES needed);
    void Unimplemented(const char* method);

    Device11& m_device;
    Ref<CommandQueue> m_queue;
    Ref<ID3D12Device> m_device12;
    Ref<ID3D12GraphicsCommandList> m_list;
    Ref<ID3D12Fence> m_fence;
    std::vector<Allocator> m_allocators;
    size_t m_current = 0;
    bool m_open = false;
    bool m_recorded = false;
    uint64_t m_flushes = 0;
    PrivateData m_privateData;
};

}  // namespace sw
