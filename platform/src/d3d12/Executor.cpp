/*
 * Replays recorded command lists in order against one graphics state and reports misuse as
 * validation errors on the way. Execute visits the commands: state commands only change m_state,
 * barriers move tracked resource states, and draws are joined by RunDraws, checked by Draw and
 * handed to the rasterizer with bare pointers into resource memory. A clear may stay pending
 * across commands and has to be resolved before anything that may see its target. Touched
 * resources are collected over the whole call, because their states decay only after the last
 * list, and sampled textures are held until then too.
 */
#include "d3d12/Executor.h"

#include "gpu/Formats.h"
#include "gpu/ThreadPool.h"
#include "d3d12/Validation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <type_traits>

namespace sw {
namespace {

struct StateName {
    D3D12_RESOURCE_STATES state;
    const char* name;
};
constexpr StateName kStateNames[] = {
    {D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER, "VERTEX_AND_CONSTANT_BUFFER"},
    {D3D12_RESOURCE_STATE_INDEX_BUFFER, "INDEX_BUFFER"},
    {D3D12_RESOURCE_STATE_RENDER_TARGET, "RENDER_TARGET"},
    {D3D12_RESOURCE_STATE_UNORDERED_ACCESS, "UNORDERED_ACCESS"},
    {D3D12_RESOURCE_STATE_DEPTH_WRITE, "DEPTH_WRITE"},
    {D3D12_RESOURCE_STATE_DEPTH_READ, "DEPTH_READ"},
    {D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE, "NON_PIXEL_SHADER_RESOURCE"},
    {D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, "PIXEL_SHADER_RESOURCE"},
    {D3D12_RESOURCE_STATE_STREAM_OUT, "STREAM_OUT"},
    {D3D12_RESOURCE_STATE_INDIRECT_ARGUMENT, "INDIRECT_ARGUMENT"},
    {D3D12_RESOURCE_STATE_COPY_DEST, "COPY_DEST"},
    {D3D12_RESOURCE_STATE_COPY_SOURCE, "COPY_SOURCE"},
    {D3D12_RESOURCE_STATE_RESOLVE_DEST, "RESOLVE_DEST"},
    {D3D12_RESOURCE_STATE_RESOLVE_SOURCE, "RESOLVE_SOURCE"},
};
}  // namespace

std::string ResourceLabel(const Resource& resource) {
    const std::string name = resource.Name();
    return name.empty() ? "(unnamed)" : "'" + name + "'";
}

std::string StateNames(D3D12_RESOURCE_STATES states) {
    if (states == D3D12_RESOURCE_STATE_COMMON)
        return "COMMON";
    std::string text;
    // Combined states list their bits in table order: 0xC0 holds 0x40 and 0x80 and gives
    // "NON_PIXEL_SHADER_RESOURCE|PIXEL_SHADER_RESOURCE". COMMON is zero and would match no entry,
    // hence the separate case above.
    for (const StateName& entry : kStateNames) {
        if (states & entry.state)
            text += (text.empty() ? "" : "|") + std::string(entry.name);
    }
    return text;
}

Executor::Executor() : m_rasterizer(ThreadPool::Shared()) {}

void Executor::Execute(const std::vector<std::shared_ptr<CommandStream>>& lists) {
    // Anything may have written the textures since the last submission.
    m_rasterizer.ForgetConvertedTextures();
    for (const auto& stream : lists) {
        m_state = GraphicsState{};
        const std::vector<Command>& commands = stream->commands;
        for (size_t i = 0; i < commands.size(); ++i) {
            // Tested before the command runs, since barriers and copies must find the clear
            // already in memory. A draw passes here and settles the matter in ClearCoverageFor.
            if (m_pendingClear && !KeepsClearPending(commands[i]))
                ResolveClear();
            std::visit(
                [&](const auto& c) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(c)>, cmd::Draw>) {
                        // RunDraws may take several commands, and the loop's own ++i counts one of
                        // them: three draws joined at i = 4 leave i at 6 here, and the next round
                        // starts at 7.
                        i += RunDraws(commands, i) - 1;
                    } else {
                        Run(c);
                    }
                },
                commands[i]);
        }
        // A pending clear never crosses into the next list, and it is in memory before the states
        // decay.
        ResolveClear();
    }
    m_state = GraphicsState{};
    // Decay applies once the whole ExecuteCommandLists call is done.
    for (Resource* resource : m_touched) resource->States().Decay();
    // Only after the decay: m_touched holds bare pointers, and m_keepAlive may have the last
    // reference to a texture that was reached through a descriptor.
    m_touched.clear();
    m_keepAlive.clear();
}

// The resource counts as touched even when its state is wrong, so it decays with the rest. A
// mismatch is reported, not enforced: copies ignore the result, and Draw still renders to a target
// in the wrong state.
bool Executor::Use(Resource* resource, uint32_t subresource, D3D12_RESOURCE_STATES needed, const char* what) {
    m_touched.insert(resource);
    D3D12_RESOURCE_STATES actual = D3D12_RESOURCE_STATE_COMMON;
    if (resource->States().Use(subresource, needed, &actual))
        return true;
    SW_VALIDATION_ERROR(
        "%s: resource %s (subresource %u) is in state %s but the operation needs %s "
        "[INVALID_SUBRESOURCE_STATE]",
        what, ResourceLabel(*resource).c_str(), subresource, StateNames(actual).c_str(),
        StateNames(needed).c_str());
    return false;
}

void Executor::Run(const cmd::SetPipelineState& c) {
    m_state.pipeline = c.state;
}

void Executor::Run(const cmd::SetRootSignature& c) {
    // A new root signature makes every root argument undefined.
    m_state.root = c.root;
    // One slot per root parameter, not per table, so PixelDescriptor can use a parameter's index
    // directly. Without a signature the list is empty, and a later SetRootTable is dropped by its
    // range check.
    m_state.rootTables.assign(c.root ? c.root->Layout().parameters.size() : 0, 0);
}

void Executor::Run(const cmd::SetRootTable& c) {
    if (c.index < m_state.rootTables.size())
        m_state.rootTables[c.index] = c.handle;
}

void Executor::Run(const cmd::SetVertexBuffers& c) {
    // Slots outside the range keep their bindings: start 2 with three views replaces slots 2, 3
    // and 4.
    for (size_t i = 0; i < c.views.size(); ++i) m_state.vertexBuffers[c.start + i] = c.views[i];
}

void Executor::Run(const cmd::ClearState& c) {
    m_state = GraphicsState{};
    m_state.pipeline = c.state;
}

void Executor::Run(const cmd::Barrier& c) {
    Resource& resource = *c.resource;
    m_touched.insert(&resource);
    if (resource.States().GetKind() == ResourceStates::Kind::kFixed) {
        SW_VALIDATION_ERROR(
            "ResourceBarrier: resource %s lives on an UPLOAD or READBACK heap and cannot change "
            "state",
            ResourceLabel(resource).c_str());
        return;
    }
    D3D12_RESOURCE_STATES actual = D3D12_RESOURCE_STATE_COMMON;
    if (!resource.States().Transition(c.subresource, c.before, c.after, &actual)) {
        SW_VALIDATION_ERROR(
            "ResourceBarrier: before state (%s) of resource %s (subresource %d) does not match its "
            "current state (%s) [RESOURCE_BARRIER_BEFORE_AFTER_MISMATCH]",
            StateNames(c.before).c_str(), ResourceLabel(resource).c_str(), static_cast<int>(c.subresource),
            StateNames(actual).c_str());
    }
}

// The first range that covers the register decides: if its table is unset or leads outside the
// bound heaps, the search ends with that problem and later parameters are not tried. It needs
// m_state.root, which Draw checks beforehand.
const Descriptor* Executor::PixelDescriptor(D3D12_DESCRIPTOR_RANGE_TYPE type, uint32_t reg,
                                            const char** problem) {
    const auto& parameters = m_state.root->Layout().parameters;
    for (size_t index = 0; index < parameters.size(); ++index) {
        const RootParameter& p = parameters[index];
        if (p.type != D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE ||
            (p.visibility != D3D12_SHADER_VISIBILITY_ALL && p.visibility != D3D12_SHADER_VISIBILITY_PIXEL)) {
            continue;
        }
        for (const RootRange& range : p.ranges) {
            // The lower bound is tested before the subtraction, which would otherwise wrap. A
            // count of UINT32_MAX means unbounded. With baseRegister 4 and count 3, register 6
            // gives 2 and fits, while 7 gives 3 and does not.
            if (range.type != type || range.space != 0 || reg < range.baseRegister ||
                (range.count != UINT32_MAX && reg - range.baseRegister >= range.count)) {
                continue;
            }
            const uint64_t table = m_state.rootTables[index];
            if (!table) {
                *problem = "its root descriptor table is not set";
                return nullptr;
            }
            // Table handles advance by sizeof(Descriptor): offset 2, base 4 and register 5 land
            // three descriptors after the start of the table.
            const uint64_t handle =
                table + uint64_t{range.offset + reg - range.baseRegister} * sizeof(Descriptor);
            for (const auto& heap : m_state.heaps) {
                if (const Descriptor* descriptor = heap->AtGpuHandle(handle))
                    return descriptor;
            }
            *problem = "its descriptor lies outside the descriptor heaps set on the command list";
            return nullptr;
        }
    }
    *problem = "the root signature does not bind it";
    return nullptr;
}

// Fills only the slots whose bit is set in the shader's masks; a textureMask of 5 asks for t0 and
// t2. Returning false ends the draw before it writes a pixel.
bool Executor::BindPixelResources(const SwShaderProgram& ps, ShaderBindings* bindings) {
    for (uint32_t t = 0; t < ShaderBindings::kSlots; ++t) {
        if (!(ps.textureMask >> t & 1))
            continue;
        const char* problem = "";
        const Descriptor* descriptor = PixelDescriptor(D3D12_DESCRIPTOR_RANGE_TYPE_SRV, t, &problem);
        if (!descriptor) {
            SW_VALIDATION_ERROR("Draw: the pixel shader reads t%u but %s", t, problem);
            return false;
        }
        if (descriptor->kind != Descriptor::Kind::kShaderResource) {
            SW_VALIDATION_ERROR("Draw: the descriptor for t%u is not a shader-resource view", t);
            return false;
        }
        if (descriptor->resourceId == 0)
            continue;  // a null view reads zero
        // The descriptor stores an id, not a reference, so the resource may be gone by now. The
        // Ref taken here moves into m_keepAlive below, which keeps bound.data and the entry in
        // m_touched valid.
        Ref<Resource> resource = Resource::FromId(descriptor->resourceId);
        if (!resource) {
            SW_VALIDATION_ERROR("Draw: the shader-resource view for t%u refers to a destroyed resource", t);
            return false;
        }
        // Subresources are numbered mips first: mip 1 of slice 2 in a texture with 4 mips is 1 + 2
        // * 4 = 9.
        const uint32_t sub = descriptor->mipSlice + descriptor->arraySlice * resource->Desc().MipLevels;
        if (!Use(resource.Get(), sub, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE,
                 "Draw (pixel shader sample)")) {
            SW_VALIDATION_ERROR(
                "Draw: texture %s sampled by the pixel shader is not in a shader-resource state "
                "[TEXTURE_NOT_SHADER_RESOURCE]",
                ResourceLabel(*resource).c_str());
        }
        const SubresourceLayout& layout = resource->Layout(sub);
        BoundTexture& bound = bindings->textures[t];
        bound.data = resource->Data() + layout.offset;
        bound.rowPitch = layout.rowPitch;
        bound.width = layout.width;
        bound.height = layout.height;
        bound.bytesPerTexel = GetFormatInfo(descriptor->format)->bytesPerBlock;
        bound.load = GetTexelLoad(descriptor->format);
        bound.loadWords = GetTexelWordLoad(descriptor->format);
        bound.mapping = descriptor->componentMapping;
        bound.format = descriptor->format;
        bound.version = resource->ContentVersion();
        m_keepAlive.push_back(std::move(resource));
    }
    for (uint32_t s = 0; s < ShaderBindings::kSlots; ++s) {
        if (!(ps.samplerMask >> s & 1))
            continue;
        bool found = false;
        // Static samplers are searched first, so one that matches and can be built wins over a
        // sampler bound through a table.
        for (const D3D12_STATIC_SAMPLER_DESC& desc : m_state.root->Layout().staticSamplers) {
            if (desc.ShaderRegister == s && desc.RegisterSpace == 0 &&
                (desc.ShaderVisibility == D3D12_SHADER_VISIBILITY_ALL ||
                 desc.ShaderVisibility == D3D12_SHADER_VISIBILITY_PIXEL)) {
                found = MakeSampler(desc, &bindings->samplers[s]);
                if (!found)
                    SW_UNSUPPORTED("sampler filter");
                break;
            }
        }
        if (found)
            continue;
        const char* problem = "";
        const Descriptor* descriptor = PixelDescriptor(D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER, s, &problem);
        if (!descriptor || descriptor->kind != Descriptor::Kind::kSampler) {
            SW_VALIDATION_ERROR("Draw: the pixel shader reads s%u but %s", s,
                                descriptor ? "it is no sampler" : problem);
            return false;
        }
        if (!MakeSampler(descriptor->sampler, &bindings->samplers[s])) {
            SW_UNSUPPORTED("sampler filter");
            return false;
        }
    }
    return true;
}

size_t Executor::RunDraws(const std::vector<Command>& commands, size_t first) {
    cmd::Draw joined = std::get<cmd::Draw>(commands[first]);
    size_t count = 1;
    // Joining must keep the triangles and their order. With several instances the draws would
    // interleave differently, leftover vertices would shift the triangles that follow, and a strip
    // would gain triangles across the seam.
    if (m_state.topology == D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST && joined.instanceCount == 1 &&
        joined.vertexCount % 3 == 0) {
        for (; first + count < commands.size(); ++count) {
            const auto* next = std::get_if<cmd::Draw>(&commands[first + count]);
            // The next draw has to start where the joined one ends, and the sum must fit in 32
            // bits. Draws of (start 0, count 6), (6, 3) and (9, 3) become (0, 12) and count as
            // three commands; one starting at 15 ends the run, as does a command that is not a
            // draw.
            if (!next || next->instanceCount != 1 || next->startInstance != joined.startInstance ||
                next->vertexCount % 3 != 0 || next->startVertex != joined.startVertex + joined.vertexCount ||
                next->vertexCount > UINT32_MAX - joined.vertexCount)
                break;
            joined.vertexCount += next->vertexCount;
        }
    }
    // The joined call has already reported for the first draw, so the repeats begin at first + 1.
    // They only check, because a draw can return false after its pixels were written.
    if (!Draw(joined, true)) {
        // Something in the state is wrong: every draw says so, as it would on its own.
        for (size_t k = first + 1; k < first + count; ++k) Draw(std::get<cmd::Draw>(commands[k]), false);
    }
    return count;
}

// Problems that leave nothing to draw with return at once. A target or vertex buffer in the wrong
// state only sets `clean` to false, and the draw goes on.
bool Executor::Draw(const cmd::Draw& c, bool rasterize) {
    const PipelineState* pipeline = m_state.pipeline.Get();
    if (!pipeline) {
        SW_VALIDATION_ERROR("Draw: no pipeline state is set");
        return false;
    }
    if (!m_state.root || !m_state.root->SameAs(*pipeline->Root())) {
        SW_VALIDATION_ERROR(
            "Draw: the graphics root signature set on the command list is not the one the pipeline "
            "state was created with");
        return false;
    }
    if (m_state.viewports.empty() || m_state.scissors.empty()) {
        SW_VALIDATION_ERROR("Draw: a viewport and a scissor rectangle must be set");
        return false;
    }
    if (m_state.topology != D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST &&
        m_state.topology != D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP) {
        if (m_state.topology == D3D_PRIMITIVE_TOPOLOGY_UNDEFINED) {
            SW_VALIDATION_ERROR("Draw: no primitive topology is set");
        } else {
            SW_UNSUPPORTED("primitive topologies other than triangle lists and strips");
        }
        return false;
    }
    DrawCall call;
    call.pipeline = &pipeline->Desc();
    call.viewport = m_state.viewports[0];
    call.scissor = m_state.scissors[0];
    call.topology = m_state.topology;
    call.vertexCount = c.vertexCount;
    call.instanceCount = c.instanceCount;
    call.startVertex = c.startVertex;
    call.startInstance = c.startInstance;

    bool clean = true;
    Resource* target = nullptr;
    if (pipeline->Desc().renderTargetCount > 0) {
        if (m_state.targets.empty()) {
            SW_VALIDATION_ERROR("Draw: the pipeline writes a render target but none is set");
            return false;
        }
        const RenderTargetView& view = m_state.targets[0];
        if (view.format != pipeline->Desc().renderTargetFormat) {
            SW_VALIDATION_ERROR("Draw: render-target view format %d differs from the pipeline's format %d",
                                view.format, pipeline->Desc().renderTargetFormat);
            return false;
        }
        target = view.resource.Get();
        if (!Use(target, view.subresource, D3D12_RESOURCE_STATE_RENDER_TARGET, "Draw")) {
            clean = false;
            SW_VALIDATION_ERROR(
                "Draw: render target %s is not in the RENDER_TARGET state [RENDER_TARGET_STATE]",
                ResourceLabel(*target).c_str());
        }
        const SubresourceLayout& layout = target->Layout(view.subresource);
        call.target = {target->Data() + layout.offset,
                       layout.rowPitch,
                       layout.width,
                       layout.height,
                       GetFormatInfo(view.format)->bytesPerBlock,
                       view.format};
    }
    for (const InputElement& element : pipeline->Desc().inputElements) {
        const VertexBufferBinding& binding = m_state.vertexBuffers[element.slot];
        if (!binding.buffer)
            continue;  // unbound slots read zero
        clean &= Use(binding.buffer.Get(), 0, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER,
                     "Draw (vertex buffer)");
        // A view may claim more than the buffer holds: at offset 600 of a 1000-byte buffer, a view
        // of 500 bytes is cut to 400.
        const uint64_t available = binding.buffer->Size() - binding.offset;
        call.streams[element.slot] = {binding.buffer->Data() + binding.offset,
                                      std::min<uint64_t>(binding.size, available), binding.stride};
    }
    // Declared outside the if because call.bindings points at it until the rasterizer returns;
    // without a pixel program it keeps its defaults.
    ShaderBindings bindings;
    if (const SwShaderProgram* ps = pipeline->Desc().pixelProgram) {
        if (!BindPixelResources(*ps, &bindings))
            return false;
    }
    call.bindings = &bindings;
    // A pipeline without a render target is checked like the others but draws nothing. A
    // check-only call must leave before ClearCoverageFor, which could write the pending clear.
    if (!target || !rasterize)
        return clean;
    // Comes before the lock: it may call ResolveClear, which takes a WriteLock on the pending
    // clear's target, possibly this same resource.
    CoverageMask* coverage = ClearCoverageFor(m_state.targets[0], *pipeline, bindings);
    const Resource::WriteLock lock(*target);
    m_rasterizer.Draw(call, coverage);
    return clean;
}

}  // namespace sw
