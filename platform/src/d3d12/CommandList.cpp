/*
 * Checks D3D12 command-list calls and turns the accepted ones into command objects, appended to a
 * stream shared with the allocator. Open claims the allocator and starts the stream, the recording
 * calls append to it, and Close gives the allocator back; Reset leads into Open again. A modelled
 * call first checks that the list is open, then its arguments, and only then records. The
 * recording calls return void, so a bad argument or an unmodelled call sets a flag that Close
 * turns into an error code.
 */
#include "d3d12/CommandList.h"

#include "gpu/Formats.h"
#include "d3d12/Validation.h"

namespace sw {

// A list destroyed while open still holds its allocator's claim. Without EndRecording the
// allocator would keep a pointer to the dead list and refuse both its own Reset and every other
// list.
CommandList::~CommandList() {
    if (m_open && m_allocator)
        m_allocator->EndRecording(this);
}

// The allocator must not be null. Both failures return before any member changes, so a refused
// list keeps its previous state and stream.
HRESULT CommandList::Open(CommandAllocator* allocator, ID3D12PipelineState* initialState) {
    if (allocator->Type() != m_type) {
        SW_VALIDATION_ERROR("Command list and allocator types differ");
        return E_INVALIDARG;
    }
    auto stream = allocator->BeginRecording(this);
    if (!stream) {
        SW_VALIDATION_ERROR(
            "Allocator '%s' is in use by another command list that is recording "
            "[COMMAND_ALLOCATOR_CONTENTION]",
            allocator->Name().c_str());
        return E_INVALIDARG;
    }
    // Nothing below can be refused any more. The new reference replaces the one to the previous
    // allocator, and the stream must be in place before Record dereferences it.
    m_allocator = allocator;
    m_stream = std::move(stream);
    m_open = true;
    m_invalid = false;
    m_root = Ref<RootSignature>();
    // Each stream begins with ClearState carrying the initial pipeline. m_root was dropped above
    // to match, so root table calls fail until a new signature is set.
    Record(cmd::ClearState{PipelineState::FromInterface(initialState)});
    return S_OK;
}

// Guards the modelled calls. A call on a closed list is reported and dropped without touching
// m_invalid or the finished stream.
bool CommandList::Recording(const char* method) {
    if (m_open)
        return true;
    SW_VALIDATION_ERROR("%s: command list '%s' is closed; the call is ignored [COMMAND_LIST_CLOSED]", method,
                        Name().c_str());
    return false;
}

// Logs at once but does not stop the recording: later calls are still appended. The flag lasts
// until the next Open, so one bad call makes the whole recording fail.
void CommandList::Invalid(const char* method, const char* what) {
    SW_VALIDATION_ERROR("%s: %s", method, what);
    m_invalid = true;
}

void CommandList::Unimplemented(const char* method) {
    SW_UNIMPLEMENTED(method);
    m_invalid = true;
}

HRESULT CommandList::Close() {
    if (!m_open) {
        SW_VALIDATION_ERROR(
            "ID3D12GraphicsCommandList::Close: command list '%s' is already closed "
            "[COMMAND_LIST_CLOSED]",
            Name().c_str());
        return E_FAIL;
    }
    // From here the list is closed and the allocator is free for another list, whatever is
    // returned below. After E_INVALIDARG the caller can Reset the list, but a second Close fails.
    m_open = false;
    m_allocator->EndRecording(this);
    // A removed device takes precedence over an error in the recording.
    if (OwnerDevice()->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    return m_invalid ? E_INVALIDARG : S_OK;
}

HRESULT CommandList::Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* initialState) {
    if (m_open) {
        SW_VALIDATION_ERROR(
            "ID3D12GraphicsCommandList::Reset: command list '%s' is still recording; only a closed "
            "list can be reset [COMMAND_LIST_OPEN]",
            Name().c_str());
        return E_FAIL;
    }
    // The cast is dynamic, so a null pointer and an allocator of another class both end in the
    // error below. The allocator's own Reset is not called here; streams it already holds stay in
    // it.
    CommandAllocator* ours = CommandAllocator::FromInterface(allocator);
    if (!ours) {
        SW_VALIDATION_ERROR("ID3D12GraphicsCommandList::Reset: no command allocator given");
        return E_INVALIDARG;
    }
    return Open(ours, initialState);
}

void CommandList::ClearState(ID3D12PipelineState* state) {
    if (!Recording("ClearState"))
        return;
    // m_root mirrors the signature the stream has set so far, so it has to be forgotten together
    // with the rest of the state.
    m_root = Ref<RootSignature>();
    Record(cmd::ClearState{PipelineState::FromInterface(state)});
}

void CommandList::DrawInstanced(UINT vertexCount, UINT instanceCount, UINT startVertex, UINT startInstance) {
    if (!Recording("DrawInstanced"))
        return;
    // Drawing nothing is legal: the call is dropped and the recording stays valid.
    if (vertexCount == 0 || instanceCount == 0)
        return;
    Record(cmd::Draw{vertexCount, instanceCount, startVertex, startInstance});
}

void CommandList::CopyBufferRegion(ID3D12Resource* dst, UINT64 dstOffset, ID3D12Resource* src,
                                   UINT64 srcOffset, UINT64 bytes) {
    if (!Recording("CopyBufferRegion"))
        return;
    Resource* d = Resource::FromInterface(dst);
    Resource* s = Resource::FromInterface(src);
    if (!d || !s || !d->IsBuffer() || !s->IsBuffer()) {
        return Invalid("CopyBufferRegion", "both resources must be buffers");
    }
    // The last two tests catch 64-bit wrap-around. With offset 2^64 - 16 and 32 bytes the sum
    // wraps to 16, which passes the size test but is below the offset, so it is refused. A region
    // that ends exactly at the buffer's end is accepted.
    if (dstOffset + bytes > d->Size() || srcOffset + bytes > s->Size() || dstOffset + bytes < dstOffset ||
        srcOffset + bytes < srcOffset) {
        return Invalid("CopyBufferRegion", "the region lies outside a buffer");
    }
    // Two ranges overlap when each starts before the other ends. Copying 64 bytes from 0 to 64
    // gives 64 < 64, which is false, so touching ranges pass; from 0 to 32 both tests hold (32 <
    // 64 and 0 < 96). The sums cannot wrap here because of the check above.
    if (d == s && dstOffset < srcOffset + bytes && srcOffset < dstOffset + bytes) {
        return Invalid("CopyBufferRegion", "source and destination regions overlap");
    }
    Record(cmd::CopyBuffer{d, dstOffset, s, srcOffset, bytes});
}

// Accepts two kinds of location: a placed footprint, which must lie in a buffer, and a subresource
// index, which must exist in a texture. On false, out may be half filled and nothing has been
// logged; that is left to the caller.
bool CommandList::ReadCopyLocation(const D3D12_TEXTURE_COPY_LOCATION& location, CopyLocation* out) {
    out->resource = Resource::FromInterface(location.pResource);
    if (!out->resource)
        return false;
    if (location.Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT) {
        out->footprint = true;
        out->layout = location.PlacedFootprint;
        return out->resource->IsBuffer();
    }
    if (location.Type != D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX || out->resource->IsBuffer())
        return false;
    out->subresource = location.SubresourceIndex;
    return location.SubresourceIndex < out->resource->SubresourceCount();
}

void CommandList::CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* dst, UINT dstX, UINT dstY, UINT dstZ,
                                    const D3D12_TEXTURE_COPY_LOCATION* src, const D3D12_BOX* srcBox) {
    if (!Recording("CopyTextureRegion"))
        return;
    // ReadCopyLocation sets the footprint flag only for placed footprints and otherwise leaves it
    // as it finds it, so the command must start out initialised.
    cmd::CopyTexture copy{};
    // The null tests come first so that short-circuiting keeps the dereferences from running on a
    // null location.
    if (!dst || !src || !ReadCopyLocation(*dst, &copy.dst) || !ReadCopyLocation(*src, &copy.src)) {
        return Invalid("CopyTextureRegion", "invalid source or destination location");
    }
    // Two footprints would be a copy from buffer to buffer, which CopyBufferRegion handles.
    if (copy.dst.footprint && copy.src.footprint) {
        return Invalid("CopyTextureRegion", "at least one location must be a texture subresource");
    }
    copy.x = dstX;
    copy.y = dstY;
    copy.z = dstZ;
    // The absence of a box is kept as a flag because it means the whole source subresource, not an
    // empty region. A given box is copied by value, as the caller's may be gone when the command
    // runs.
    copy.hasBox = srcBox != nullptr;
    if (srcBox)
        copy.box = *srcBox;
    Record(std::move(copy));
}

void CommandList::CopyResource(ID3D12Resource* dst, ID3D12Resource* src) {
    if (!Recording("CopyResource"))
        return;
    Resource* d = Resource::FromInterface(dst);
    Resource* s = Resource::FromInterface(src);
    if (!d || !s || d == s)
        return Invalid("CopyResource", "two different resources are required");
    const D3D12_RESOURCE_DESC& a = d->Desc();
    const D3D12_RESOURCE_DESC& b = s->Desc();
    // The copy neither scales nor trims, so extents, array size and mip count must match exactly,
    // while the formats are left to CopyCompatible. For buffers Width is the size in bytes, so
    // buffers of different lengths are refused.
    if (a.Dimension != b.Dimension || a.Width != b.Width || a.Height != b.Height ||
        a.DepthOrArraySize != b.DepthOrArraySize || a.MipLevels != b.MipLevels ||
        !CopyCompatible(a.Format, b.Format)) {
        return Invalid("CopyResource", "the resources differ in dimension, size or format");
    }
    Record(cmd::CopyResource{d, s});
}

void CommandList::IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) {
    if (Recording("IASetPrimitiveTopology"))
        Record(cmd::SetTopology{topology});
}

void CommandList::RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) {
    if (!Recording("RSSetViewports"))
        return;
    // A null array is accepted with a count of 0 and records an empty set.
    if (count > D3D12_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count && !viewports)) {
        return Invalid("RSSetViewports", "invalid viewport count or array");
    }
    // The vector copies the caller's array, which need not outlive this call.
    Record(cmd::SetViewports{std::vector<D3D12_VIEWPORT>(viewports, viewports + count)});
}

void CommandList::RSSetScissorRects(UINT count, const D3D12_RECT* rects) {
    if (!Recording("RSSetScissorRects"))
        return;
    // Same rules as for viewports, including the null array with a count of 0.
    if (count > D3D12_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE || (count && !rects)) {
        return Invalid("RSSetScissorRects", "invalid scissor count or array");
    }
    Record(cmd::SetScissors{std::vector<D3D12_RECT>(rects, rects + count)});
}

// Without blending or stencil these states have no effect on what is drawn.
void CommandList::OMSetBlendFactor(const FLOAT*) {
    // Called only for its message on a closed list; nothing is recorded either way.
    Recording("OMSetBlendFactor");
}
void CommandList::OMSetStencilRef(UINT) {
    Recording("OMSetStencilRef");
}

void CommandList::SetPipelineState(ID3D12PipelineState* state) {
    if (!Recording("SetPipelineState"))
        return;
    PipelineState* ours = PipelineState::FromInterface(state);
    // A pipeline is required here, whereas Open and ClearState record theirs without this check.
    if (!ours)
        return Invalid("SetPipelineState", "no pipeline state given");
    Record(cmd::SetPipelineState{ours});
}

// Records one command per transition that takes effect. An error that returns midway leaves the
// earlier barriers of the array in the stream, but by then the recording is marked invalid.
void CommandList::ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) {
    if (!Recording("ResourceBarrier"))
        return;
    if (count && !barriers)
        return Invalid("ResourceBarrier", "null barrier array");
    for (UINT i = 0; i < count; ++i) {
        const D3D12_RESOURCE_BARRIER& b = barriers[i];
        if (b.Type != D3D12_RESOURCE_BARRIER_TYPE_TRANSITION)
            continue;  // UAV and aliasing: nothing to track
        // A split barrier takes effect at its end.
        if (b.Flags & D3D12_RESOURCE_BARRIER_FLAG_BEGIN_ONLY)
            continue;
        Resource* resource = Resource::FromInterface(b.Transition.pResource);
        if (!resource)
            return Invalid("ResourceBarrier", "transition barrier without a resource");
        const UINT sub = b.Transition.Subresource;
        // The all-subresources value is a marker and not an index, so it is exempt from the range
        // check and passed on unchanged.
        if (sub != D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES && sub >= resource->SubresourceCount()) {
            return Invalid("ResourceBarrier", "subresource out of range");
        }
        if (b.Transition.StateBefore == b.Transition.StateAfter) {
            // Unlike the other errors this one goes on with the loop, so the remaining barriers
            // are still checked and recorded.
            Invalid("ResourceBarrier", "before and after states of a transition must differ");
            continue;
        }
        Record(cmd::Barrier{resource, sub, b.Transition.StateBefore, b.Transition.StateAfter});
    }
}

void CommandList::SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps) {
    if (!Recording("SetDescriptorHeaps"))
        return;
    // Filled locally and recorded only when every heap passes, so one bad entry drops the whole
    // call and not just that heap.
    cmd::SetDescriptorHeaps command;
    for (UINT i = 0; i < count; ++i) {
        // A null array with a non-zero count ends up as a null heap and is reported, not
        // dereferenced.
        DescriptorHeap* heap = heaps ? DescriptorHeap::FromInterface(heaps[i]) : nullptr;
        if (!heap || !(heap->GetDesc().Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE)) {
            return Invalid("SetDescriptorHeaps", "only shader-visible descriptor heaps can be set");
        }
        command.heaps.push_back(heap);
    }
    Record(std::move(command));
}

void CommandList::SetGraphicsRootSignature(ID3D12RootSignature* root) {
    if (!Recording("SetGraphicsRootSignature"))
        return;
    // Held here as well as in the command: the list needs the layout now, to check table indices
    // in the calls that follow.
    m_root = RootSignature::FromInterface(root);
    Record(cmd::SetRootSignature{m_root});
}

void CommandList::SetGraphicsRootDescriptorTable(UINT index, D3D12_GPU_DESCRIPTOR_HANDLE base) {
    if (!Recording("SetGraphicsRootDescriptorTable"))
        return;
    if (!m_root)
        return Invalid("SetGraphicsRootDescriptorTable", "no graphics root signature is set");
    // The index is checked against the signature set at this point of the recording, so the
    // signature has to be set before its tables.
    const auto& parameters = m_root->Layout().parameters;
    if (index >= parameters.size() || parameters[index].type != D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
        return Invalid("SetGraphicsRootDescriptorTable", "root parameter is not a descriptor table");
    }
    // Only the raw handle is stored; whether it points at suitable descriptors is not checked
    // here.
    Record(cmd::SetRootTable{index, base.ptr});
}

void CommandList::IASetVertexBuffers(UINT start, UINT count, const D3D12_VERTEX_BUFFER_VIEW* views) {
    if (!Recording("IASetVertexBuffers"))
        return;
    if (start + count > D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) {
        return Invalid("IASetVertexBuffers", "slots out of range");
    }
    // Entry i belongs to slot start + i, so empty views need an entry too. With start 2, count 3
    // and a zero address in views[1], slot 3 gets a default binding and slot 4 keeps its place.
    cmd::SetVertexBuffers command{start, {}};
    for (UINT i = 0; i < count; ++i) {
        VertexBufferBinding binding;
        if (views && views[i].BufferLocation) {
            // Resolves the address to a buffer and the offset within it, so the command refers to
            // the resource itself and not to a bare address.
            binding.buffer = Resource::FromGpuAddress(views[i].BufferLocation, &binding.offset);
            if (!binding.buffer)
                return Invalid("IASetVertexBuffers", "address is not inside a live buffer");
            binding.size = views[i].SizeInBytes;
            binding.stride = views[i].StrideInBytes;
        }
        command.views.push_back(std::move(binding));
    }
    Record(std::move(command));
}

// Resolves a CPU handle into resource, format and subresource. Failures are logged under the
// caller's method name and mark the recording invalid, so callers simply return on false.
bool CommandList::ReadRenderTargetView(const char* method, D3D12_CPU_DESCRIPTOR_HANDLE handle,
                                       RenderTargetView* view) {
    const Descriptor* descriptor = DescriptorAt(handle);
    if (!descriptor || descriptor->kind != Descriptor::Kind::kRenderTarget) {
        Invalid(method, "the descriptor is not a render-target view");
        return false;
    }
    // The descriptor holds an id and not a pointer, so a destroyed resource shows up as a failed
    // lookup.
    view->resource = Resource::FromId(descriptor->resourceId);
    if (!view->resource) {
        Invalid(method, "the render-target view refers to a destroyed resource");
        return false;
    }
    view->format = descriptor->format;
    // D3D12 numbers subresources mip by mip within each array slice. Mip 1 of slice 2 in a texture
    // with 4 mip levels is 1 + 2 * 4 = 9.
    view->subresource = descriptor->mipSlice + descriptor->arraySlice * view->resource->Desc().MipLevels;
    return true;
}

void CommandList::OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* handles,
                                     BOOL singleHandleToRange,
                                     const D3D12_CPU_DESCRIPTOR_HANDLE* depthStencil) {
    if (!Recording("OMSetRenderTargets"))
        return;
    if (depthStencil)
        SW_UNSUPPORTED("depth-stencil views");
    if (count > D3D12_SIMULTANEOUS_RENDER_TARGET_COUNT || (count && !handles)) {
        return Invalid("OMSetRenderTargets", "invalid render-target count or array");
    }
    cmd::SetRenderTargets command;
    for (UINT i = 0; i < count; ++i) {
        // With singleHandleToRange only handles[0] is read and the targets are consecutive
        // descriptors in the heap. If a Descriptor took 32 bytes, target 2 would be at
        // handles[0].ptr + 64. Otherwise each target has its own handle.
        D3D12_CPU_DESCRIPTOR_HANDLE handle = singleHandleToRange ? handles[0] : handles[i];
        if (singleHandleToRange)
            handle.ptr += i * sizeof(Descriptor);
        RenderTargetView view;
        // The helper has already reported the error. Returning here drops the whole command, so no
        // shortened target list is recorded.
        if (!ReadRenderTargetView("OMSetRenderTargets", handle, &view))
            return;
        command.targets.push_back(std::move(view));
    }
    Record(std::move(command));
}

void CommandList::ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT color[4],
                                        UINT rectCount, const D3D12_RECT* rects) {
    if (!Recording("ClearRenderTargetView"))
        return;
    cmd::ClearRenderTarget command;
    if (!ReadRenderTargetView("ClearRenderTargetView", view, &command.target))
        return;
    if (!color || (rectCount && !rects))
        return Invalid("ClearRenderTargetView", "null colour or rectangles");
    for (int c = 0; c < 4; ++c) command.color[c] = color[c];
    // With a count of 0 the list stays empty, which in D3D12 asks for the whole view to be
    // cleared; null rects are fine in that case.
    command.rects.assign(rects, rects + rectCount);
    Record(std::move(command));
}

// ---- Not modelled: logged, and the recording is marked invalid so Close reports it ----

void CommandList::DrawIndexedInstanced(UINT, UINT, UINT, INT, UINT) {
    // Nothing is appended for this group of calls, so the stream lacks their work; the failing
    // Close keeps an application from taking it as complete.
    Unimplemented("DrawIndexedInstanced");
}
void CommandList::Dispatch(UINT, UINT, UINT) {
    Unimplemented("Dispatch");
}
void CommandList::CopyTiles(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*,
                            const D3D12_TILE_REGION_SIZE*, ID3D12Resource*, UINT64, D3D12_TILE_COPY_FLAGS) {
    Unimplemented("CopyTiles");
}
void CommandList::ResolveSubresource(ID3D12Resource*, UINT, ID3D12Resource*, UINT, DXGI_FORMAT) {
    Unimplemented("ResolveSubresource");
}
void CommandList::ExecuteBundle(ID3D12GraphicsCommandList*) {
    Unimplemented("ExecuteBundle");
}
void CommandList::SetComputeRootSignature(ID3D12RootSignature*) {
    Unimplemented("SetComputeRootSignature");
}
void CommandList::SetComputeRootDescriptorTable(UINT, D3D12_GPU_DESCRIPTOR_HANDLE) {
    Unimplemented("SetComputeRootDescriptorTable");
}
void CommandList::SetComputeRoot32BitConstant(UINT, UINT, UINT) {
    Unimplemented("SetComputeRoot32BitConstant");
}
// State setters fail the recording as well, since draws that follow would otherwise run without
// the constants they expect.
void CommandList::SetGraphicsRoot32BitConstant(UINT, UINT, UINT) {
    Unimplemented("SetGraphicsRoot32BitConstant");
}
void CommandList::SetComputeRoot32BitConstants(UINT, UINT, const void*, UINT) {
    Unimplemented("SetComputeRoot32BitConstants");
}
void CommandList::SetGraphicsRoot32BitConstants(UINT, UINT, const void*, UINT) {
    Unimplemented("SetGraphicsRoot32BitConstants");
}
void CommandList::SetComputeRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) {
    Unimplemented("SetComputeRootConstantBufferView");
}
void CommandList::SetGraphicsRootConstantBufferView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) {
    Unimplemented("SetGraphicsRootConstantBufferView");
}
void CommandList::SetComputeRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) {
    Unimplemented("SetComputeRootShaderResourceView");
}
void CommandList::SetGraphicsRootShaderResourceView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) {
    Unimplemented("SetGraphicsRootShaderResourceView");
}
void CommandList::SetComputeRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) {
    Unimplemented("SetComputeRootUnorderedAccessView");
}
void CommandList::SetGraphicsRootUnorderedAccessView(UINT, D3D12_GPU_VIRTUAL_ADDRESS) {
    Unimplemented("SetGraphicsRootUnorderedAccessView");
}
// Fails the recording even if no indexed draw follows, and also for a null view.
void CommandList::IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW*) {
    Unimplemented("IASetIndexBuffer");
}
void CommandList::SOSetTargets(UINT, UINT, const D3D12_STREAM_OUTPUT_BUFFER_VIEW*) {
    Unimplemented("SOSetTargets");
}
void CommandList::ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE, D3D12_CLEAR_FLAGS, FLOAT, UINT8, UINT,
                                        const D3D12_RECT*) {
    Unimplemented("ClearDepthStencilView");
}
void CommandList::ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                               ID3D12Resource*, const UINT*, UINT, const D3D12_RECT*) {
    Unimplemented("ClearUnorderedAccessViewUint");
}
void CommandList::ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE, D3D12_CPU_DESCRIPTOR_HANDLE,
                                                ID3D12Resource*, const FLOAT*, UINT, const D3D12_RECT*) {
    Unimplemented("ClearUnorderedAccessViewFloat");
}
void CommandList::DiscardResource(ID3D12Resource*, const D3D12_DISCARD_REGION*) {
    Unimplemented("DiscardResource");
}
// Both branches mark the recording invalid, so a BeginQuery on an open list makes Close fail
// whatever the type; only the message differs.
void CommandList::BeginQuery(ID3D12QueryHeap*, D3D12_QUERY_TYPE type, UINT) {
    if (!Recording("BeginQuery"))
        return;
    if (type == D3D12_QUERY_TYPE_TIMESTAMP)
        return Invalid("BeginQuery", "timestamp queries have no begin; only EndQuery takes one");
    Unimplemented("BeginQuery");
}

QueryHeap* CommandList::CheckQueries(const char* method, ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type,
                                     UINT start, UINT count) {
    QueryHeap* ours = heap ? QueryHeap::FromInterface(heap) : nullptr;
    D3D12_QUERY_HEAP_TYPE needed{};
    // The type is looked up before the heap is checked, so an unmodelled query type is reported as
    // such even when the heap is null.
    if (!HeapTypeForQuery(type, &needed)) {
        Unimplemented(method);
        return nullptr;
    }
    if (!ours) {
        Invalid(method, "no query heap given");
        return nullptr;
    }
    if (ours->Type() != needed) {
        Invalid(method, "the query type does not match the query heap's type");
        return nullptr;
    }
    // Written as a subtraction so that start + count cannot overflow; the first test keeps the
    // subtraction from wrapping. In a heap of 8 queries, start 6 allows a count of at most 2, and
    // start 8 is refused even with a count of 0.
    if (start >= ours->Count() || count > ours->Count() - start) {
        Invalid(method, "the queries lie outside the query heap");
        return nullptr;
    }
    return ours;
}

void CommandList::EndQuery(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT index) {
    if (!Recording("EndQuery"))
        return;
    // With a count of 1 the range check comes down to index < Count().
    if (QueryHeap* ours = CheckQueries("EndQuery", heap, type, index, 1))
        Record(cmd::EndQuery{ours, index});
}

void CommandList::ResolveQueryData(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT start, UINT count,
                                   ID3D12Resource* dst, UINT64 alignedDstOffset) {
    if (!Recording("ResolveQueryData"))
        return;
    QueryHeap* ours = CheckQueries("ResolveQueryData", heap, type, start, count);
    if (!ours)
        return;
    Resource* buffer = Resource::FromInterface(dst);
    if (!buffer || !buffer->IsBuffer())
        return Invalid("ResolveQueryData", "the destination must be a buffer");
    if (alignedDstOffset % 8 != 0)
        return Invalid("ResolveQueryData", "the destination offset must be a multiple of 8");
    const uint64_t width = buffer->Desc().Width;
    // Each query takes 8 bytes. A 40-byte buffer with offset 16 has room for (40 - 16) / 8 = 3
    // queries, so a count of 4 is refused. The first test keeps the subtraction from wrapping.
    if (alignedDstOffset > width || (width - alignedDstOffset) / 8 < count)
        return Invalid("ResolveQueryData", "the destination buffer is too small for the queries");
    Record(cmd::ResolveQuery{ours, start, count, buffer, alignedDstOffset});
}
// Leaving out the condition would run commands it was meant to skip, so the recording fails
// instead. That includes a null buffer, which in D3D12 turns predication off.
void CommandList::SetPredication(ID3D12Resource*, UINT64, D3D12_PREDICATION_OP) {
    Unimplemented("SetPredication");
}
void CommandList::ExecuteIndirect(ID3D12CommandSignature*, UINT, ID3D12Resource*, UINT64, ID3D12Resource*,
                                  UINT64) {
    Unimplemented("ExecuteIndirect");
}

}  // namespace sw
