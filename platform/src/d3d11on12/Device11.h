// The Direct3D 11 device of the 11-on-12 layer (ID3D11Device and ID3D11On12Device on one object). It
// creates staging textures and wraps Direct3D 12 resources; its immediate context runs on the Direct3D
// 12 queue it was created with.
#pragma once

#include "d3d11on12/Context11.h"
#include "d3d12/CommandQueue.h"
#include "d3d12/Device.h"
#include "dxgi/PrivateData.h"

#include <d3d11on12.h>

#include <atomic>
#include <memory>

namespace sw {

// One object carries two COM interfaces over a single reference count. The constructor and
// destructor are private, so outside code gets a device from Create and gives it up through
// Release. Textures hold references to the device, so it lives on after the caller's last pointer
// while one of them exists.
class Device11 final : public ID3D11Device, public ID3D11On12Device {
  public:
    // On success *device receives the object with one reference, owned by the caller. On failure
    // *device is not written, so callers start from null and test the HRESULT.
    static HRESULT Create(Device* device12, CommandQueue* queue, UINT flags, D3D_FEATURE_LEVEL level,
                          Device11** device);

    // Borrowed pointer: no reference is added for the caller, and this object's own reference in
    // m_device12 keeps it valid.
    Device* Device12() const { return m_device12.Get(); }

    // IUnknown (shared by both interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // fetch_add returns the old count, so a fresh object goes from 1 to 2 and 2 is returned.
    // Relaxed order is enough because the caller already holds a reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The call that reaches zero submits recorded work and deletes the object. It can come from a
    // texture's destructor as well as from the application.
    ULONG STDMETHODCALLTYPE Release() override;

    // ID3D11On12Device
    HRESULT STDMETHODCALLTYPE CreateWrappedResource(IUnknown* resource12, const D3D11_RESOURCE_FLAGS* flags11,
                                                    D3D12_RESOURCE_STATES inState,
                                                    D3D12_RESOURCE_STATES outState, REFIID riid,
                                                    void** resource11) override;
    // Accepts wrapped textures that are currently acquired; others are logged and skipped, and the
    // rest of the array is still processed.
    void STDMETHODCALLTYPE ReleaseWrappedResources(ID3D11Resource* const* resources, UINT count) override;
    // Has to precede use of a wrapped texture, since it resets the tracked state that later
    // transitions start from. Acquiring twice is logged but still resets it.
    void STDMETHODCALLTYPE AcquireWrappedResources(ID3D11Resource* const* resources, UINT count) override;

    // ID3D11Device: what the layer implements
    HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                              const D3D11_SUBRESOURCE_DATA* data,
                                              ID3D11Texture2D** texture) override;
    // Private data is kept on this object and is not passed on to the Direct3D 12 device.
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* size, void* data) override {
        return m_privateData.Get(guid, size, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT size, const void* data) override {
        return m_privateData.Set(guid, size, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) override {
        return m_privateData.SetInterface(guid, data);
    }
    // Fixed at creation. D3D11On12CreateDevice picks a level no higher than 12.1 or the Direct3D
    // 12 device's own.
    D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override { return m_level; }
    UINT STDMETHODCALLTYPE GetCreationFlags() override { return m_flags; }
    // Removal is tracked by the Direct3D 12 device; this layer has no removed state of its own.
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override {
        return m_device12->GetDeviceRemovedReason();
    }
    void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** context) override;
    HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT flags) override;
    // Constant because SetExceptionMode accepts nothing but 0.
    UINT STDMETHODCALLTYPE GetExceptionMode() override { return 0; }
    HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT format, UINT* support) override;

    // ID3D11Device: not modelled (logged, E_NOTIMPL)
    HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC*, const D3D11_SUBRESOURCE_DATA*,
                                           ID3D11Buffer**) override;
    // Overrides such as these cannot be left out: the interface declares them pure virtual, and
    // Create could not instantiate the class without them.
    HRESULT STDMETHODCALLTYPE CreateTexture1D(const D3D11_TEXTURE1D_DESC*, const D3D11_SUBRESOURCE_DATA*,
                                              ID3D11Texture1D**) override;
    HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC*, const D3D11_SUBRESOURCE_DATA*,
                                              ID3D11Texture3D**) override;
    HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource*,
                                                       const D3D11_SHADER_RESOURCE_VIEW_DESC*,
                                                       ID3D11ShaderResourceView**) override;
    HRESULT STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D11Resource*,
                                                        const D3D11_UNORDERED_ACCESS_VIEW_DESC*,
                                                        ID3D11UnorderedAccessView**) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource*, const D3D11_RENDER_TARGET_VIEW_DESC*,
                                                     ID3D11RenderTargetView**) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource*, const D3D11_DEPTH_STENCIL_VIEW_DESC*,
                                                     ID3D11DepthStencilView**) override;
    HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC*, UINT, const void*, SIZE_T,
                                                ID3D11InputLayout**) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const void*, SIZE_T, ID3D11ClassLinkage*,
                                                 ID3D11VertexShader**) override;
    HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void*, SIZE_T, ID3D11ClassLinkage*,
                                                   ID3D11GeometryShader**) override;
    HRESULT STDMETHODCALLTYPE CreateGeometryShaderWithStreamOutput(const void*, SIZE_T,
                                                                   const D3D11_SO_DECLARATION_ENTRY*, UINT,
                                                                   const UINT*, UINT, UINT,
                                                                   ID3D11ClassLinkage*,
                                                                   ID3D11GeometryShader**) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const void*, SIZE_T, ID3D11ClassLinkage*,
                                                ID3D11PixelShader**) override;
    HRESULT STDMETHODCALLTYPE CreateHullShader(const void*, SIZE_T, ID3D11ClassLinkage*,
                                               ID3D11HullShader**) override;
    HRESULT STDMETHODCALLTYPE CreateDomainShader(const void*, SIZE_T, ID3D11ClassLinkage*,
                                                 ID3D11DomainShader**) override;
    HRESULT STDMETHODCALLTYPE CreateComputeShader(const void*, SIZE_T, ID3D11ClassLinkage*,
                                                  ID3D11ComputeShader**) override;
    HRESULT STDMETHODCALLTYPE CreateClassLinkage(ID3D11ClassLinkage**) override;
    HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC*, ID3D11BlendState**) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC*,
                                                      ID3D11DepthStencilState**) override;
    HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC*,
                                                    ID3D11RasterizerState**) override;
    HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC*, ID3D11SamplerState**) override;
    HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC*, ID3D11Query**) override;
    HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC*, ID3D11Predicate**) override;
    HRESULT STDMETHODCALLTYPE CreateCounter(const D3D11_COUNTER_DESC*, ID3D11Counter**) override;
    // Refused, so the immediate context is the only context this device hands out.
    HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT, ID3D11DeviceContext**) override;
    HRESULT STDMETHODCALLTYPE OpenSharedResource(HANDLE, REFIID, void**) override;
    HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT, UINT, UINT*) override;
    void STDMETHODCALLTYPE CheckCounterInfo(D3D11_COUNTER_INFO*) override;
    HRESULT STDMETHODCALLTYPE CheckCounter(const D3D11_COUNTER_DESC*, D3D11_COUNTER_TYPE*, UINT*, LPSTR,
                                           UINT*, LPSTR, UINT*, LPSTR, UINT*) override;
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE, void*, UINT) override;

  private:
    // Leaves m_context empty. Create must fill it before the object is used, because Release calls
    // into it without a null check.
    Device11(Device* device12, UINT flags, D3D_FEATURE_LEVEL level);
    // Not virtual, as the COM interfaces declare no virtual destructor. Deletion therefore has to
    // go through a Device11 pointer, as Release does with delete this.
    ~Device11();

    // Starts at 1, the reference that Create passes to its caller.
    std::atomic<ULONG> m_refs{1};
    // Keeps the Direct3D 12 device alive for the life of this object.
    Ref<Device> m_device12;
    // Kept to be reported by GetCreationFlags; no method of this class acts on the bits.
    const UINT m_flags;
    const D3D_FEATURE_LEVEL m_level;
    // Sole owner of the context. Pointers given out by GetImmediateContext stay valid because each
    // comes with a device reference.
    std::unique_ptr<Context11> m_context;
    PrivateData m_privateData;
};

}  // namespace sw
