// Linux stand-in for the immediate-context part of <d3d11.h> (included by d3d11.h only).
// Method order follows the COM vtable of ID3D11DeviceContext.
#pragma once

// Records pipeline state and issues work. Its own methods start at slot 7, after the inherited
// ones, which puts Map at 14 and Unmap at 15; a method moved or added in the middle would make
// callers reach the wrong function. Bindings persist between draws until replaced or dropped by
// ClearState. Range setters cover startSlot to startSlot + count - 1, so start 2 with count 3
// touches slots 2, 3 and 4. Only Map, GetData and FinishCommandList return an HRESULT; misuse of
// the void methods is not reported to the caller.
MIDL_INTERFACE("c0bfa96c-e089-44fb-8eaf-26f8796190da")
ID3D11DeviceContext : public ID3D11DeviceChild {
    virtual void STDMETHODCALLTYPE VSSetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer* const* buffers) = 0;
    virtual void STDMETHODCALLTYPE PSSetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView* const* views) = 0;
    virtual void STDMETHODCALLTYPE PSSetShader(
        ID3D11PixelShader * shader, ID3D11ClassInstance* const* classInstances, UINT classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE PSSetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState* const* samplers) = 0;
    virtual void STDMETHODCALLTYPE VSSetShader(
        ID3D11VertexShader * shader, ID3D11ClassInstance* const* classInstances, UINT classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE DrawIndexed(UINT indexCount, UINT startIndexLocation,
                                               INT baseVertexLocation) = 0;
    virtual void STDMETHODCALLTYPE Draw(UINT vertexCount, UINT startVertexLocation) = 0;
    virtual HRESULT STDMETHODCALLTYPE Map(ID3D11Resource * resource, UINT subresource, D3D11_MAP mapType,
                                          UINT mapFlags, D3D11_MAPPED_SUBRESOURCE * mapped) = 0;
    virtual void STDMETHODCALLTYPE Unmap(ID3D11Resource * resource, UINT subresource) = 0;
    virtual void STDMETHODCALLTYPE PSSetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer* const* buffers) = 0;
    virtual void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout * layout) = 0;
    virtual void STDMETHODCALLTYPE IASetVertexBuffers(UINT startSlot, UINT count,
                                                      ID3D11Buffer* const* buffers, const UINT* strides,
                                                      const UINT* offsets) = 0;
    virtual void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer * buffer, DXGI_FORMAT format,
                                                    UINT offset) = 0;
    virtual void STDMETHODCALLTYPE DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount,
                                                        UINT startIndexLocation, INT baseVertexLocation,
                                                        UINT startInstanceLocation) = 0;
    virtual void STDMETHODCALLTYPE DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount,
                                                 UINT startVertexLocation, UINT startInstanceLocation) = 0;
    virtual void STDMETHODCALLTYPE GSSetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer* const* buffers) = 0;
    virtual void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader * shader,
                                               ID3D11ClassInstance* const* classInstances,
                                               UINT classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;
    virtual void STDMETHODCALLTYPE VSSetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView* const* views) = 0;
    virtual void STDMETHODCALLTYPE VSSetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState* const* samplers) = 0;
    virtual void STDMETHODCALLTYPE Begin(ID3D11Asynchronous * async) = 0;
    virtual void STDMETHODCALLTYPE End(ID3D11Asynchronous * async) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous * async, void* data, UINT dataSize,
                                              UINT getDataFlags) = 0;
    virtual void STDMETHODCALLTYPE SetPredication(ID3D11Predicate * predicate, BOOL predicateValue) = 0;
    virtual void STDMETHODCALLTYPE GSSetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView* const* views) = 0;
    virtual void STDMETHODCALLTYPE GSSetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState* const* samplers) = 0;
    virtual void STDMETHODCALLTYPE OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                                      ID3D11DepthStencilView* depthStencilView) = 0;
    virtual void STDMETHODCALLTYPE OMSetRenderTargetsAndUnorderedAccessViews(
        UINT rtvCount, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depthStencilView,
        UINT uavStartSlot, UINT uavCount, ID3D11UnorderedAccessView* const* uavs,
        const UINT* uavInitialCounts) = 0;
    virtual void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState * state, const FLOAT blendFactor[4],
                                                   UINT sampleMask) = 0;
    virtual void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState * state,
                                                          UINT stencilRef) = 0;
    virtual void STDMETHODCALLTYPE SOSetTargets(UINT count, ID3D11Buffer* const* targets,
                                                const UINT* offsets) = 0;
    virtual void STDMETHODCALLTYPE DrawAuto() = 0;
    virtual void STDMETHODCALLTYPE DrawIndexedInstancedIndirect(ID3D11Buffer * args,
                                                                UINT alignedByteOffset) = 0;
    virtual void STDMETHODCALLTYPE DrawInstancedIndirect(ID3D11Buffer * args, UINT alignedByteOffset) = 0;
    virtual void STDMETHODCALLTYPE Dispatch(UINT x, UINT y, UINT z) = 0;
    virtual void STDMETHODCALLTYPE DispatchIndirect(ID3D11Buffer * args, UINT alignedByteOffset) = 0;
    virtual void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState * state) = 0;
    virtual void STDMETHODCALLTYPE RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) = 0;
    virtual void STDMETHODCALLTYPE RSSetScissorRects(UINT count, const D3D11_RECT* rects) = 0;
    virtual void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource * dst, UINT dstSubresource, UINT dstX,
                                                         UINT dstY, UINT dstZ, ID3D11Resource * src,
                                                         UINT srcSubresource, const D3D11_BOX* srcBox) = 0;
    virtual void STDMETHODCALLTYPE CopyResource(ID3D11Resource * dst, ID3D11Resource * src) = 0;
    virtual void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource * dst, UINT dstSubresource,
                                                     const D3D11_BOX* dstBox, const void* srcData,
                                                     UINT srcRowPitch, UINT srcDepthPitch) = 0;
    virtual void STDMETHODCALLTYPE CopyStructureCount(ID3D11Buffer * dst, UINT dstAlignedByteOffset,
                                                      ID3D11UnorderedAccessView * srcView) = 0;
    virtual void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView * view,
                                                         const FLOAT colorRGBA[4]) = 0;
    virtual void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(ID3D11UnorderedAccessView * view,
                                                                const UINT values[4]) = 0;
    virtual void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(ID3D11UnorderedAccessView * view,
                                                                 const FLOAT values[4]) = 0;
    virtual void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView * view, UINT clearFlags,
                                                         FLOAT depth, UINT8 stencil) = 0;
    virtual void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView * view) = 0;
    virtual void STDMETHODCALLTYPE SetResourceMinLOD(ID3D11Resource * resource, FLOAT minLod) = 0;
    virtual FLOAT STDMETHODCALLTYPE GetResourceMinLOD(ID3D11Resource * resource) = 0;
    virtual void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource * dst, UINT dstSubresource,
                                                      ID3D11Resource * src, UINT srcSubresource,
                                                      DXGI_FORMAT format) = 0;
    virtual void STDMETHODCALLTYPE ExecuteCommandList(ID3D11CommandList * commandList,
                                                      BOOL restoreContextState) = 0;
    virtual void STDMETHODCALLTYPE HSSetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView* const* views) = 0;
    virtual void STDMETHODCALLTYPE HSSetShader(
        ID3D11HullShader * shader, ID3D11ClassInstance* const* classInstances, UINT classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE HSSetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState* const* samplers) = 0;
    virtual void STDMETHODCALLTYPE HSSetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer* const* buffers) = 0;
    virtual void STDMETHODCALLTYPE DSSetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView* const* views) = 0;
    virtual void STDMETHODCALLTYPE DSSetShader(
        ID3D11DomainShader * shader, ID3D11ClassInstance* const* classInstances, UINT classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE DSSetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState* const* samplers) = 0;
    virtual void STDMETHODCALLTYPE DSSetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer* const* buffers) = 0;
    virtual void STDMETHODCALLTYPE CSSetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView* const* views) = 0;
    virtual void STDMETHODCALLTYPE CSSetUnorderedAccessViews(
        UINT startSlot, UINT count, ID3D11UnorderedAccessView* const* uavs, const UINT* uavInitialCounts) = 0;
    virtual void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader * shader,
                                               ID3D11ClassInstance* const* classInstances,
                                               UINT classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE CSSetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState* const* samplers) = 0;
    virtual void STDMETHODCALLTYPE CSSetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer* const* buffers) = 0;
    virtual void STDMETHODCALLTYPE VSGetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer * *buffers) = 0;
    virtual void STDMETHODCALLTYPE PSGetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView * *views) = 0;
    virtual void STDMETHODCALLTYPE PSGetShader(
        ID3D11PixelShader * *shader, ID3D11ClassInstance * *classInstances, UINT * classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE PSGetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState * *samplers) = 0;
    virtual void STDMETHODCALLTYPE VSGetShader(
        ID3D11VertexShader * *shader, ID3D11ClassInstance * *classInstances, UINT * classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE PSGetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer * *buffers) = 0;
    virtual void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout * *layout) = 0;
    virtual void STDMETHODCALLTYPE IAGetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer * *buffers,
                                                      UINT * strides, UINT * offsets) = 0;
    virtual void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer * *buffer, DXGI_FORMAT * format,
                                                    UINT * offset) = 0;
    virtual void STDMETHODCALLTYPE GSGetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer * *buffers) = 0;
    virtual void STDMETHODCALLTYPE GSGetShader(
        ID3D11GeometryShader * *shader, ID3D11ClassInstance * *classInstances, UINT * classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY * topology) = 0;
    virtual void STDMETHODCALLTYPE VSGetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView * *views) = 0;
    virtual void STDMETHODCALLTYPE VSGetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState * *samplers) = 0;
    virtual void STDMETHODCALLTYPE GetPredication(ID3D11Predicate * *predicate, BOOL * predicateValue) = 0;
    virtual void STDMETHODCALLTYPE GSGetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView * *views) = 0;
    virtual void STDMETHODCALLTYPE GSGetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState * *samplers) = 0;
    virtual void STDMETHODCALLTYPE OMGetRenderTargets(UINT count, ID3D11RenderTargetView * *views,
                                                      ID3D11DepthStencilView * *depthStencilView) = 0;
    virtual void STDMETHODCALLTYPE OMGetRenderTargetsAndUnorderedAccessViews(
        UINT rtvCount, ID3D11RenderTargetView * *views, ID3D11DepthStencilView * *depthStencilView,
        UINT uavStartSlot, UINT uavCount, ID3D11UnorderedAccessView * *uavs) = 0;
    virtual void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState * *state, FLOAT blendFactor[4],
                                                   UINT * sampleMask) = 0;
    virtual void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState * *state,
                                                          UINT * stencilRef) = 0;
    virtual void STDMETHODCALLTYPE SOGetTargets(UINT count, ID3D11Buffer * *targets) = 0;
    virtual void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState * *state) = 0;
    virtual void STDMETHODCALLTYPE RSGetViewports(UINT * count, D3D11_VIEWPORT * viewports) = 0;
    virtual void STDMETHODCALLTYPE RSGetScissorRects(UINT * count, D3D11_RECT * rects) = 0;
    virtual void STDMETHODCALLTYPE HSGetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView * *views) = 0;
    virtual void STDMETHODCALLTYPE HSGetShader(
        ID3D11HullShader * *shader, ID3D11ClassInstance * *classInstances, UINT * classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE HSGetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState * *samplers) = 0;
    virtual void STDMETHODCALLTYPE HSGetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer * *buffers) = 0;
    virtual void STDMETHODCALLTYPE DSGetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView * *views) = 0;
    virtual void STDMETHODCALLTYPE DSGetShader(
        ID3D11DomainShader * *shader, ID3D11ClassInstance * *classInstances, UINT * classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE DSGetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState * *samplers) = 0;
    virtual void STDMETHODCALLTYPE DSGetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer * *buffers) = 0;
    virtual void STDMETHODCALLTYPE CSGetShaderResources(UINT startSlot, UINT count,
                                                        ID3D11ShaderResourceView * *views) = 0;
    virtual void STDMETHODCALLTYPE CSGetUnorderedAccessViews(UINT startSlot, UINT count,
                                                             ID3D11UnorderedAccessView * *uavs) = 0;
    virtual void STDMETHODCALLTYPE CSGetShader(
        ID3D11ComputeShader * *shader, ID3D11ClassInstance * *classInstances, UINT * classInstanceCount) = 0;
    virtual void STDMETHODCALLTYPE CSGetSamplers(UINT startSlot, UINT count,
                                                 ID3D11SamplerState * *samplers) = 0;
    virtual void STDMETHODCALLTYPE CSGetConstantBuffers(UINT startSlot, UINT count,
                                                        ID3D11Buffer * *buffers) = 0;
    virtual void STDMETHODCALLTYPE ClearState() = 0;
    virtual void STDMETHODCALLTYPE Flush() = 0;
    virtual D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() = 0;
    virtual UINT STDMETHODCALLTYPE GetContextFlags() = 0;
    virtual HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL restoreDeferredContextState,
                                                        ID3D11CommandList * *commandList) = 0;
};
// Has to agree with the MIDL_INTERFACE string above, down to the last byte, 0xda, which wraps onto
// its own line. The getters declared above, such as PSGetShaderResources and OMGetRenderTargets,
// add a reference to each interface they return, so code that saves and restores state must
// release what it read, and empty slots come back as null. UpdateSubresource and
// CopySubresourceRegion accept a null box for the whole subresource. Each successful Map needs an
// Unmap with the same resource and subresource index before the GPU uses that data.
__CRT_UUID_DECL(ID3D11DeviceContext, 0xc0bfa96c, 0xe089, 0x44fb, 0x8e, 0xaf, 0x26, 0xf8, 0x79, 0x61, 0x90,
                0xda)
