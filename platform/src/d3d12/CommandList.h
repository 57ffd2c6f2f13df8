// ID3D12GraphicsCommandList: records commands into its allocator. Render-target descriptors and
// vertex-buffer addresses are read when recorded, as on a GPU; descriptor tables when executed.
#pragma once

#include "d3d12/CommandAllocator.h"
#include "d3d12/DeviceChild.h"

#include <memory>

namespace sw {

// Alternates between open and closed: Open or Reset starts a recording, Close ends it, and
// commands are accepted only in between. There is no lock here, so calls on one list must not run
// at the same time; only the allocator has a mutex, because several lists may compete for it.
class CommandList final : public DeviceChild<ID3D12GraphicsCommandList, ID3D12CommandList> {
  public:
    // A new list is closed and has neither allocator nor stream, so Stream() is null until Open
    // has succeeded once.
    CommandList(Device* device, D3D12_COMMAND_LIST_TYPE type) : DeviceChild(device), m_type(type) {}
    ~CommandList() override;

    // Null for a null pointer or a list of another class, so callers must test the result. No
    // reference is taken.
    static CommandList* FromInterface(ID3D12CommandList* list) { return dynamic_cast<CommandList*>(list); }
    // Starts the first recording (CreateCommandList creates lists open).
    HRESULT Open(CommandAllocator* allocator, ID3D12PipelineState* initialState);
    // Stays true after an invalid call; only Close ends a recording.
    bool IsOpen() const { return m_open; }
    // What the last recording produced; only meaningful once closed.
    const std::shared_ptr<CommandStream>& Stream() const { return m_stream; }

    // ID3D12CommandList
    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override { return m_type; }

    // ID3D12GraphicsCommandList
    HRESULT STDMETHODCALLTYPE Close() override;
    // Needs a closed list, and a refused Reset leaves it closed. Success switches to a new stream,
    // so holders of the previous one do not see it change.
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator* allocator,
                                    ID3D12PipelineState* initialState) override;
    // Also forgets the root signature, so SetGraphicsRootSignature must come again before any
    // descriptor table is set.
    void STDMETHODCALLTYPE ClearState(ID3D12PipelineState* state) override;
    void STDMETHODCALLTYPE DrawInstanced(UINT vertexCount, UINT instanceCount, UINT startVertex,
                                         UINT startInstance) override;
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) override;
    void STDMETHODCALLTYPE Dispatch(UINT, UINT, UINT) override;
    // Source and destination may be the same buffer as long as the regions do not overlap.
    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource* dst, UINT64 dstOffset, ID3D12Resource* src,
                                            UINT64 srcOffset, UINT64 bytes) override;
    // Copies between textures, or between a texture and image data laid out in a buffer.
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* dst, UINT dstX, UINT dstY,
                                             UINT dstZ, const D3D12_TEXTURE_COPY_LOCATION* src,
                                             const D3D12_BOX* srcBox) override;
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource* dst, ID3D12Resource* src) override;
    void STDMETHODCALLTYPE CopyTiles(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*,
                                     const D3D12_TILE_REGION_SIZE*, ID3D12Resource*, UINT64,
                                     D3D12_TILE_COPY_FLAGS) override;
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource*, UINT, ID3D12Resource*, UINT,
                                              DXGI_FORMAT) override;
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) override;
    void STDMETHODCALLTYPE RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) override;
    void STDMETHODCALLTYPE RSSetScissorRects(UINT count, const D3D12_RECT* rects) override;
    // Accepted without effect: this and the stencil reference do not make the recording invalid.
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT blendFactor[4]) override;
    void STDMETHODCALLTYPE OMSetStencilRef(UINT stencilRef) override;
    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState* state) override;
    void STDMETHODCALLTYPE ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) override;
    void STDMETHODCALLTYPE ExecuteBundle(ID3D12GraphicsCommandList*) override;
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps) override;
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature*) override;
    // Replaces the signature that later root table indices are checked against.
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature* root) override;
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) override;
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT index,
                                                          D3D12_GPU_DESCRIPTOR_HANDLE base) override;
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT, UINT, UINT) override;
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT, UINT, UINT) override;
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT, UINT, const void*, UINT) override;
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT, UINT, const void*, UINT) override;
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override;
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override;
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override;
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override;
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override;
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) override;
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW*) override;
    // A null array or a zero address records an empty binding for the slot and is no error.
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT start, UINT count,
                                              const D3D12_VERTEX_BUFFER_VIEW* views) override;
    void STDMETHODCALLTYPE SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW*) override;
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* handles,
                                              BOOL singleHandleToRange,
                                              const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil) override;
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE, D3D12_CLEAR_FLAGS, FLOAT, UINT8,
                                                 UINT, const D3D12_RECT*) override;
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT color[4],
                                                 UINT rectCount, const D3D12_RECT* rects) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE,
                                                        D3D12_CPU_DESCRIPTOR_HANDLE, ID3D12Resource*,
                                                        const UINT[4], UINT, const D3D12_RECT*) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE,
                                                         D3D12_CPU_DESCRIPTOR_HANDLE, ID3D12Resource*,
                                                         const FLOAT[4], UINT, const D3D12_RECT*) override;
    void STDMETHODCALLTYPE DiscardResource(ID3D12Resource*, const D3D12_DISCARD_REGION*) override;
    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override;
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT) override;
    // Writes 8 bytes per query from an offset that must be a multiple of 8.
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap*, D3D12_QUERY_TYPE, UINT, UINT, ID3D12Resource*,
                                            UINT64) override;
    void STDMETHODCALLTYPE SetPredication(ID3D12Resource*, UINT64, D3D12_PREDICATION_OP) override;
    // Markers and events are ignored on open and closed lists alike: no message, no command, no
    // effect on Close.
    void STDMETHODCALLTYPE SetMarker(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE BeginEvent(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE EndEvent() override {}
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature*, UINT, ID3D12Resource*, UINT64,
                                           ID3D12Resource*, UINT64) override;

  private:
    // False (with a validation message) when the list is closed; calls on a closed list are dropped.
    bool Recording(const char* method);
    // Call only after Recording() has returned true. m_stream stays set after Close, so an
    // unguarded call would append to a finished stream that may already be executing, or
    // dereference null before the first Open. The command is taken by value and moved in, so
    // callers with vectors should pass it with std::move.
    void Record(Command command) { m_stream->commands.push_back(std::move(command)); }
    // Marks the recording invalid: Close then fails with E_INVALIDARG.
    void Invalid(const char* method, const char* what);
    // Reads a render-target descriptor the way OMSetRenderTargets and ClearRenderTargetView do.
    bool ReadRenderTargetView(const char* method, D3D12_CPU_DESCRIPTOR_HANDLE handle, RenderTargetView* view);
    // Gives only a verdict; unlike ReadRenderTargetView it neither logs nor marks the recording
    // invalid.
    bool ReadCopyLocation(const D3D12_TEXTURE_COPY_LOCATION& location, CopyLocation* out);
    // Logs the method as not modelled and marks the recording invalid, just as a bad argument
    // does.
    void Unimplemented(const char* method);
    // The heap when `type` is a query type the heap holds and [start, start + count) lies in it; else
    // null and the recording marked invalid.
    QueryHeap* CheckQueries(const char* method, ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT start,
                            UINT count);

    // Fixed for the list's lifetime; Open refuses an allocator of another type.
    const D3D12_COMMAND_LIST_TYPE m_type;
    // Set by a successful Open and cleared by Close, and the one thing Recording() looks at.
    bool m_open = false;
    // Once set it holds for the rest of the recording; only a successful Open clears it.
    bool m_invalid = false;
    // Kept after Close until the next Open replaces it, so the allocator lives at least as long as
    // the list refers to it.
    Ref<CommandAllocator> m_allocator;
    // Shared with the allocator: resetting the allocator drops its share, but the stream lives on
    // while this list or another holder keeps it.
    std::shared_ptr<CommandStream> m_stream;
    // Empty after Open and ClearState; root table calls are refused until a signature is set.
    Ref<RootSignature> m_root;  // for checking root parameter indices while recording
};

}  // namespace sw
