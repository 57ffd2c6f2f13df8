// The ID3D11Device methods the 11-on-12 layer does not model: each clears its output, logs itself and
// returns E_NOTIMPL.
#include "d3d11on12/Device11.h"
#include "debug/Debug.h"

namespace sw {

namespace {

// Shared ending for the methods below: it logs the name it is given and yields the HRESULT to
// return. The name is a literal passed by hand, so it has to follow when a method is renamed.
HRESULT NotImplemented(const char* method) {
    DebugMessage("UNIMPLEMENTED: ID3D11Device::%s (D3D11On12)", method);
    return E_NOTIMPL;
}

}  // namespace

// The creating methods all run like this one: a caller that ignores the HRESULT finds null rather
// than a stale pointer, and a null output pointer is tolerated. The inputs are unnamed and never
// read, so even an invalid description gets E_NOTIMPL, not E_INVALIDARG.
HRESULT Device11::CreateBuffer(const D3D11_BUFFER_DESC*, const D3D11_SUBRESOURCE_DATA*, ID3D11Buffer** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateBuffer");
}

HRESULT Device11::CreateTexture1D(const D3D11_TEXTURE1D_DESC*, const D3D11_SUBRESOURCE_DATA*,
                                  ID3D11Texture1D** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateTexture1D");
}

HRESULT Device11::CreateTexture3D(const D3D11_TEXTURE3D_DESC*, const D3D11_SUBRESOURCE_DATA*,
                                  ID3D11Texture3D** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateTexture3D");
}

// No view can be made of a wrapped texture, whatever bind flags it was wrapped with.
HRESULT Device11::CreateShaderResourceView(ID3D11Resource*, const D3D11_SHADER_RESOURCE_VIEW_DESC*,
                                           ID3D11ShaderResourceView** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateShaderResourceView");
}

HRESULT Device11::CreateUnorderedAccessView(ID3D11Resource*, const D3D11_UNORDERED_ACCESS_VIEW_DESC*,
                                            ID3D11UnorderedAccessView** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateUnorderedAccessView");
}

HRESULT Device11::CreateRenderTargetView(ID3D11Resource*, const D3D11_RENDER_TARGET_VIEW_DESC*,
                                         ID3D11RenderTargetView** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateRenderTargetView");
}

HRESULT Device11::CreateDepthStencilView(ID3D11Resource*, const D3D11_DEPTH_STENCIL_VIEW_DESC*,
                                         ID3D11DepthStencilView** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateDepthStencilView");
}

HRESULT Device11::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC*, UINT, const void*, SIZE_T,
                                    ID3D11InputLayout** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateInputLayout");
}

// Bytecode, length and class linkage are ignored. The other shader stages answer alike, so this
// device yields no shader objects at all.
HRESULT Device11::CreateVertexShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11VertexShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateVertexShader");
}

HRESULT Device11::CreateGeometryShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11GeometryShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateGeometryShader");
}

HRESULT Device11::CreateGeometryShaderWithStreamOutput(const void*, SIZE_T, const D3D11_SO_DECLARATION_ENTRY*,
                                                       UINT, const UINT*, UINT, UINT, ID3D11ClassLinkage*,
                                                       ID3D11GeometryShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateGeometryShaderWithStreamOutput");
}

HRESULT Device11::CreatePixelShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11PixelShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreatePixelShader");
}

HRESULT Device11::CreateHullShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11HullShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateHullShader");
}

HRESULT Device11::CreateDomainShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11DomainShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateDomainShader");
}

// Compute is refused whatever feature level the device reports, so a level of 11.0 or above does
// not promise compute shaders here.
HRESULT Device11::CreateComputeShader(const void*, SIZE_T, ID3D11ClassLinkage*, ID3D11ComputeShader** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateComputeShader");
}

HRESULT Device11::CreateClassLinkage(ID3D11ClassLinkage** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateClassLinkage");
}

// The state objects, from blend to sampler, are refused even for a null or default description.
HRESULT Device11::CreateBlendState(const D3D11_BLEND_DESC*, ID3D11BlendState** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateBlendState");
}

HRESULT Device11::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC*, ID3D11DepthStencilState** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateDepthStencilState");
}

HRESULT Device11::CreateRasterizerState(const D3D11_RASTERIZER_DESC*, ID3D11RasterizerState** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateRasterizerState");
}

HRESULT Device11::CreateSamplerState(const D3D11_SAMPLER_DESC*, ID3D11SamplerState** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateSamplerState");
}

// Having no query objects also means having no event query to poll for GPU progress.
HRESULT Device11::CreateQuery(const D3D11_QUERY_DESC*, ID3D11Query** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateQuery");
}

HRESULT Device11::CreatePredicate(const D3D11_QUERY_DESC*, ID3D11Predicate** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreatePredicate");
}

HRESULT Device11::CreateCounter(const D3D11_COUNTER_DESC*, ID3D11Counter** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateCounter");
}

HRESULT Device11::CreateDeferredContext(UINT, ID3D11DeviceContext** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("CreateDeferredContext");
}

// The output is untyped and the requested IID is unread; writing a null pointer works for
// whichever interface was meant.
HRESULT Device11::OpenSharedResource(HANDLE, REFIID, void** out) {
    if (out)
        *out = nullptr;
    return NotImplemented("OpenSharedResource");
}

// Zero is Direct3D 11's own answer for an unsupported combination, so a caller that looks only at
// the count draws the same conclusion. CreateTexture2D agrees, as it rejects sample counts other
// than 1.
HRESULT Device11::CheckMultisampleQualityLevels(DXGI_FORMAT, UINT, UINT* levels) {
    if (levels)
        *levels = 0;
    return NotImplemented("CheckMultisampleQualityLevels");
}

// There is no HRESULT to return, so the helper's result is dropped. The caller's structure is left
// untouched, and the log line is the only sign.
void Device11::CheckCounterInfo(D3D11_COUNTER_INFO*) {
    NotImplemented("CheckCounterInfo");
}

// None of the output pointers is written: the type, the strings and their lengths keep what the
// caller had in them, so only the HRESULT carries information.
HRESULT Device11::CheckCounter(const D3D11_COUNTER_DESC*, D3D11_COUNTER_TYPE*, UINT*, LPSTR, UINT*, LPSTR,
                               UINT*, LPSTR, UINT*) {
    return NotImplemented("CheckCounter");
}

// The caller's feature structure stays as it was, so its contents mean nothing until the HRESULT
// has been checked.
HRESULT Device11::CheckFeatureSupport(D3D11_FEATURE, void*, UINT) {
    return NotImplemented("CheckFeatureSupport");
}

}  // namespace sw
