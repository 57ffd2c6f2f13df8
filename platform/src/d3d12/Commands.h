// The commands a graphics command list records. Resources named by a command are held by reference
// until the allocator is reset, so the queue never sees a destroyed resource.
#pragma once

#include "d3d12/DescriptorHeap.h"
#include "d3d12/PipelineState.h"
#include "d3d12/QueryHeap.h"
#include "d3d12/Resource.h"
#include "d3d12/RootSignature.h"

#include <windows.h>
#include <d3d12.h>

#include <atomic>
#include <memory>
#include <variant>
#include <vector>

namespace sw {

struct RenderTargetView {
    Ref<Resource> resource;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t subresource = 0;
};

struct VertexBufferBinding {
    Ref<Resource> buffer;
    uint64_t offset = 0;
    uint32_t size = 0;
    uint32_t stride = 0;
};

struct CopyLocation {
    Ref<Resource> resource;
    bool footprint = false;  // placed footprint in a buffer, else a subresource of a texture
    uint32_t subresource = 0;
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout{};
};

namespace cmd {
struct SetPipelineState {
    Ref<PipelineState> state;
};
struct SetRootSignature {
    Ref<RootSignature> root;
};
struct SetViewports {
    std::vector<D3D12_VIEWPORT> viewports;
};
struct SetScissors {
    std::vector<D3D12_RECT> rects;
};
struct SetTopology {
    D3D12_PRIMITIVE_TOPOLOGY topology;
};
struct SetVertexBuffers {
    uint32_t start;
    std::vector<VertexBufferBinding> views;
};
struct SetRenderTargets {
    std::vector<RenderTargetView> targets;
};
struct SetDescriptorHeaps {
    std::vector<Ref<DescriptorHeap>> heaps;
};
struct SetRootTable {
    uint32_t index;
    uint64_t handle;
};
struct ClearRenderTarget {
    RenderTargetView target;
    float color[4];
    std::vector<D3D12_RECT> rects;
};
struct Draw {
    uint32_t vertexCount;
    uint32_t instanceCount;
    uint32_t startVertex;
    uint32_t startInstance;
};
struct Barrier {
    Ref<Resource> resource;
    uint32_t subresource;
    D3D12_RESOURCE_STATES before;
    D3D12_RESOURCE_STATES after;
};
struct CopyBuffer {
    Ref<Resource> dst;
    uint64_t dstOffset;
    Ref<Resource> src;
    uint64_t srcOffset;
    uint64_t bytes;
};
struct CopyTexture {
    CopyLocation dst;
    uint32_t x, y, z;
    CopyLocation src;
    bool hasBox;
    D3D12_BOX box;
};
struct CopyResource {
    Ref<Resource> dst;
    Ref<Resource> src;
};
// A timestamp written when the queue reaches it.
struct EndQuery {
    Ref<QueryHeap> heap;
    uint32_t index;
};
// Queries [start, start + count) copied as 64-bit values into a buffer in COPY_DEST.
struct ResolveQuery {
    Ref<QueryHeap> heap;
    uint32_t start;
    uint32_t count;
    Ref<Resource> dst;
    uint64_t offset;
};
// Back to the state a freshly reset list starts from.
struct ClearState {
    Ref<PipelineState> state;
};
}  // namespace cmd

using Command =
    std::variant<cmd::SetPipelineState, cmd::SetRootSignature, cmd::SetViewports, cmd::SetScissors,
                 cmd::SetTopology, cmd::SetVertexBuffers, cmd::SetRenderTargets, cmd::SetDescriptorHeaps,
                 cmd::SetRootTable, cmd::ClearRenderTarget, cmd::Draw, cmd::Barrier, cmd::CopyBuffer,
                 cmd::CopyTexture, cmd::CopyResource, cmd::EndQuery, cmd::ResolveQuery, cmd::ClearState>;

// What one recording of a command list produced. The allocator owns it; a queue holds it while it
// executes.
struct CommandStream {
    std::vector<Command> commands;
    std::atomic<int> pendingExecutions{0};
};

}  // namespace sw
