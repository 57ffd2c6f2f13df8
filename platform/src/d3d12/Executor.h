// Runs recorded commands on a queue's thread: the graphics state machine, resource-state tracking and
// validation, barriers, clears and copies. Draws go to the Rasterizer.
#pragma once

#include "d3d12/Commands.h"
#include "gpu/Rasterizer.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sw {

class Executor {
  public:
    Executor();
    // One ExecuteCommandLists call: each list starts from the default state, and states decay once
    // all of them have run.
    void Execute(const std::vector<std::shared_ptr<CommandStream>>& lists);

  private:
    struct GraphicsState {
        Ref<PipelineState> pipeline;
        Ref<RootSignature> root;
        std::vector<D3D12_VIEWPORT> viewports;
        std::vector<D3D12_RECT> scissors;
        D3D12_PRIMITIVE_TOPOLOGY topology = D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;
        std::array<VertexBufferBinding, D3D12_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers;
        std::vector<RenderTargetView> targets;
        std::vector<Ref<DescriptorHeap>> heaps;
        std::vector<uint64_t> rootTables;  // 0: not set
    };

    void Run(const cmd::SetPipelineState& c);
    void Run(const cmd::SetRootSignature& c);
    void Run(const cmd::SetViewports& c) { m_state.viewports = c.viewports; }
    void Run(const cmd::SetScissors& c) { m_state.scissors = c.rects; }
    void Run(const cmd::SetTopology& c) { m_state.topology = c.topology; }
    void Run(const cmd::SetVertexBuffers& c);
    void Run(const cmd::SetRenderTargets& c) { m_state.targets = c.targets; }
    void Run(const cmd::SetDescriptorHeaps& c) { m_state.heaps = c.heaps; }
    void Run(const cmd::SetRootTable& c);
    void Run(const cmd::ClearRenderTarget& c);
    // False when something in the graphics state is wrong for the draw (a validation error said
    // what); without `rasterize` it only checks.
    bool Draw(const cmd::Draw& c, bool rasterize);
    // Runs commands[first] and the draws right after it that continue the same triangle list as one
    // draw: each band of the target then goes through all their triangles in turn (the same pixels,
    // written in the same order), so what they sample is read once while it is in the cache instead
    // of once per draw. Returns how many commands it ran.
    size_t RunDraws(const std::vector<Command>& commands, size_t first);
    void Run(const cmd::Barrier& c);
    void Run(const cmd::CopyBuffer& c);
    void Run(const cmd::CopyTexture& c);
    void Run(const cmd::CopyResource& c);
    void Run(const cmd::EndQuery& c);
    void Run(const cmd::ResolveQuery& c);
    void Run(const cmd::ClearState& c);

    // Records that a command needs `needed` on a subresource; a validation error when it is not there.
    bool Use(Resource* resource, uint32_t subresource, D3D12_RESOURCE_STATES needed, const char* what);
    // The descriptor that a pixel-stage register reads through the bound root tables, or null.
    const Descriptor* PixelDescriptor(D3D12_DESCRIPTOR_RANGE_TYPE type, uint32_t reg, const char** problem);
    bool BindPixelResources(const SwShaderProgram& ps, ShaderBindings* bindings);

    // A clear not written yet (see ExecutorClear.cpp): the target, its clear texel and rectangles
    // (inside the target, none empty); m_coverage marks what draws wrote since.
    struct PendingClear {
        Ref<Resource> resource;
        uint32_t subresource = 0;
        DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
        uint8_t texel[16] = {};
        uint32_t bytesPerTexel = 0;
        std::vector<D3D12_RECT> rects;
    };
    // False when `command` may see or change the target of the pending clear.
    static bool KeepsClearPending(const Command& command);
    // Where a draw to `view` marks what it writes: the pending clear's mask when the draw overwrites
    // whole pixels of that target and does not read it; otherwise the clear is written first and null.
    CoverageMask* ClearCoverageFor(const RenderTargetView& view, const PipelineState& pipeline,
                                   const ShaderBindings& bindings);
    // Writes the pending clear where no draw has written since.
    void ResolveClear();

    GraphicsState m_state;
    std::optional<PendingClear> m_pendingClear;
    CoverageMask m_coverage;
    std::set<Resource*> m_touched;
    std::vector<Ref<Resource>> m_keepAlive;
    Rasterizer m_rasterizer;
};

// "'name'" or "(unnamed)", and "RENDER_TARGET", "COPY_DEST|COPY_SOURCE", ... for messages.
std::string ResourceLabel(const Resource& resource);
std::string StateNames(D3D12_RESOURCE_STATES states);

}  // namespace sw
