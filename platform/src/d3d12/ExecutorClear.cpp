// Render-target clears, written late: a clear waits until something else needs the target, and the
// draws in between, which overwrite every pixel they cover, mark what they wrote. The clear then
// fills only what they left, so a frame whose draws cover the target is written once, not twice.
// The pixels are the ones clearing first would give.
#include "d3d12/Executor.h"

#include "gpu/FormatConvert.h"
#include "gpu/Formats.h"
#include "gpu/TexelFill.h"
#include "gpu/ThreadPool.h"
#include "d3d12/Validation.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

namespace sw {
namespace {

constexpr int32_t kClearBandRows = 32;

}  // namespace

void Executor::Run(const cmd::ClearRenderTarget& c) {
    m_rasterizer.ForgetConvertedTextures();
    Resource& resource = *c.target.resource;
    Use(&resource, c.target.subresource, D3D12_RESOURCE_STATE_RENDER_TARGET, "ClearRenderTargetView");
    PendingClear clear;
    if (!EncodeColor(c.target.format, c.color, clear.texel)) {
        SW_UNSUPPORTED("clearing a render target of this format");
        return;
    }
    const SubresourceLayout& layout = resource.Layout(c.target.subresource);
    std::vector<D3D12_RECT> rects = c.rects;
    if (rects.empty()) {
        rects.push_back({0, 0, static_cast<LONG>(layout.width), static_cast<LONG>(layout.height)});
    }
    for (const D3D12_RECT& rect : rects) {
        const int32_t x0 = std::clamp<int32_t>(rect.left, 0, static_cast<int32_t>(layout.width));
        const int32_t x1 = std::clamp<int32_t>(rect.right, 0, static_cast<int32_t>(layout.width));
        const int32_t y0 = std::clamp<int32_t>(rect.top, 0, static_cast<int32_t>(layout.height));
        const int32_t y1 = std::clamp<int32_t>(rect.bottom, 0, static_cast<int32_t>(layout.height));
        if (x0 < x1 && y0 < y1)
            clear.rects.push_back({x0, y0, x1, y1});
    }
    if (clear.rects.empty())
        return;
    clear.resource = c.target.resource;
    clear.subresource = c.target.subresource;
    clear.format = c.target.format;
    clear.bytesPerTexel = GetFormatInfo(c.target.format)->bytesPerBlock;
    m_coverage.Reset(layout.width, layout.height);
    m_pendingClear = std::move(clear);
}

bool Executor::KeepsClearPending(const Command& command) {
    // State changes do not touch memory; a draw decides for itself (ClearCoverageFor). Everything else
    // (barriers, copies, another clear, the end of the list) sees the target as cleared.
    return std::visit(
        [](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            return !std::is_same_v<T, cmd::ClearRenderTarget> && !std::is_same_v<T, cmd::Barrier> &&
                   !std::is_same_v<T, cmd::CopyBuffer> && !std::is_same_v<T, cmd::CopyTexture> &&
                   !std::is_same_v<T, cmd::CopyResource>;
        },
        command);
}

CoverageMask* Executor::ClearCoverageFor(const RenderTargetView& view, const PipelineState& pipeline,
                                         const ShaderBindings& bindings) {
    if (!m_pendingClear)
        return nullptr;
    const PendingClear& clear = *m_pendingClear;
    const Resource& resource = *clear.resource;
    // The draw must replace every bit of each pixel it covers, in the clear's own format, and must
    // not read the target it writes.
    bool overwrites = view.resource.Get() == &resource && view.subresource == clear.subresource &&
                      view.format == clear.format &&
                      WriteMaskBits(view.format, pipeline.Desc().writeMask) ==
                          WriteMaskBits(view.format, D3D12_COLOR_WRITE_ENABLE_ALL);
    const uint8_t* first = resource.Data();
    const uint8_t* last = first + resource.Size();
    for (const BoundTexture& texture : bindings.textures) {
        if (texture.data && texture.data >= first && texture.data < last)
            overwrites = false;
    }
    if (overwrites)
        return &m_coverage;
    ResolveClear();
    return nullptr;
}

void Executor::ResolveClear() {
    if (!m_pendingClear)
        return;
    const PendingClear clear = std::move(*m_pendingClear);
    m_pendingClear.reset();
    Resource& resource = *clear.resource;
    const SubresourceLayout& layout = resource.Layout(clear.subresource);
    const Resource::WriteLock lock(resource);
    uint8_t* base = resource.Data() + layout.offset;
    const uint32_t bpp = clear.bytesPerTexel;
    for (const D3D12_RECT& rect : clear.rects) {
        const auto bands =
            static_cast<uint32_t>((rect.bottom - rect.top + kClearBandRows - 1) / kClearBandRows);
        ThreadPool::Shared().ParallelFor(bands, [&](uint32_t band) {
            const int32_t begin = rect.top + static_cast<int32_t>(band) * kClearBandRows;
            const int32_t end = std::min<int32_t>(begin + kClearBandRows, rect.bottom);
            for (int32_t y = begin; y < end; ++y) {
                uint8_t* row = base + size_t(y) * layout.rowPitch;
                m_coverage.ForEachGap(y, rect.left, rect.right, [&](int32_t x0, int32_t x1) {
                    FillTexels(row + size_t(x0) * bpp, bpp, static_cast<uint32_t>(x1 - x0), clear.texel,
                               ~uint64_t{0}, ~uint64_t{0});
                });
            }
        });
    }
}

}  // namespace sw
