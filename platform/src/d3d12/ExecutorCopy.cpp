// Copies: buffer to buffer, whole resources, and texture regions through placed footprints.
#include "d3d12/Executor.h"

#include "gpu/Formats.h"
#include "gpu/ThreadPool.h"
#include "d3d12/Validation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace sw {
namespace {

constexpr uint32_t kCopyBandRows = 64;

// Copies `rows` rows of `rowBytes` bytes, in bands on the pool when the copy is large.
void CopyRows(uint8_t* dst, uint64_t dstPitch, const uint8_t* src, uint64_t srcPitch, uint32_t rows,
              uint64_t rowBytes) {
    // Rounds up: 130 rows make 3 bands, the last with rows 128 and 129; up to 64 rows stay in one
    // band, and 0 rows make none.
    const uint32_t bands = (rows + kCopyBandRows - 1) / kCopyBandRows;
    ThreadPool::Shared().ParallelFor(bands, [&](uint32_t band) {
        const uint32_t end = std::min(rows, (band + 1) * kCopyBandRows);
        for (uint32_t r = band * kCopyBandRows; r < end; ++r) {
            std::memcpy(dst + r * dstPitch, src + r * srcPitch, rowBytes);
        }
    });
}

}  // namespace

void Executor::Run(const cmd::CopyBuffer& c) {
    // The copy may overwrite memory that earlier draws sampled, so what the rasterizer has
    // converted from it must be dropped.
    m_rasterizer.ForgetConvertedTextures();
    Use(c.dst.Get(), 0, D3D12_RESOURCE_STATE_COPY_DEST, "CopyBufferRegion");
    Use(c.src.Get(), 0, D3D12_RESOURCE_STATE_COPY_SOURCE, "CopyBufferRegion");
    const Resource::WriteLock lock(*c.dst);
    // memmove, as source and destination may be overlapping ranges of one buffer.
    std::memmove(c.dst->Data() + c.dstOffset, c.src->Data() + c.srcOffset, c.bytes);
}

void Executor::Run(const cmd::CopyResource& c) {
    m_rasterizer.ForgetConvertedTextures();
    Resource& dst = *c.dst;
    Resource& src = *c.src;
    // States are checked for each subresource before any bytes move, and a mismatch does not stop
    // the copy. Both resources are indexed by the destination's subresource numbers and sizes, so
    // they must have the same shape.
    for (uint32_t s = 0; s < dst.SubresourceCount(); ++s) {
        Use(&dst, s, D3D12_RESOURCE_STATE_COPY_DEST, "CopyResource");
        Use(&src, s, D3D12_RESOURCE_STATE_COPY_SOURCE, "CopyResource");
    }
    const Resource::WriteLock lock(dst);
    if (dst.IsBuffer()) {
        std::memcpy(dst.Data(), src.Data(), dst.Size());
        return;
    }
    // Textures go row by row, since the two row pitches may differ and only rowBytes of each row
    // are to be copied.
    for (uint32_t s = 0; s < dst.SubresourceCount(); ++s) {
        const SubresourceLayout& d = dst.Layout(s);
        const SubresourceLayout& l = src.Layout(s);
        CopyRows(dst.Data() + d.offset, d.rowPitch, src.Data() + l.offset, l.rowPitch, d.rows, d.rowBytes);
    }
}

void Executor::Run(const cmd::CopyTexture& c) {
    m_rasterizer.ForgetConvertedTextures();
    // Both ends as (memory, row pitch, size in texels, format); a footprint is checked against the
    // documented alignment rules and its buffer.
    struct End {
        uint8_t* data;
        // Bytes from one row of blocks to the next; where a block is a single texel, that is one
        // row of texels.
        uint64_t rowPitch;
        uint32_t width;
        uint32_t height;
        DXGI_FORMAT format;
    };
    // A bad footprint is reported and returns false before any state is recorded for it. A texture
    // location takes its layout from the resource, so only its state is checked.
    auto describe = [&](const CopyLocation& location, bool destination, End* end) -> bool {
        Resource& resource = *location.resource;
        const char* what = "CopyTextureRegion";
        if (location.footprint) {
            const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& f = location.layout;
            const FormatInfo* info = GetFormatInfo(f.Footprint.Format);
            if (!info || f.Offset % D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT != 0 ||
                f.Footprint.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT != 0 || f.Footprint.Depth != 1) {
                SW_VALIDATION_ERROR(
                    "%s: placed footprint needs an offset aligned to 512 and a row pitch aligned to "
                    "256 (offset %llu, row pitch %u)",
                    what, static_cast<unsigned long long>(f.Offset), f.Footprint.RowPitch);
                return false;
            }
            // Counted in blocks, rounded up: with 4x4 blocks of 8 bytes, a 10x10 footprint has 3
            // rows of 24 bytes.
            const uint32_t rows = (f.Footprint.Height + info->blockSize - 1) / info->blockSize;
            const uint64_t rowBytes =
                uint64_t{(f.Footprint.Width + info->blockSize - 1) / info->blockSize} * info->bytesPerBlock;
            // The last row needs only rowBytes, not a whole pitch: 3 rows of 24 bytes at pitch 256
            // take 2 * 256 + 24 = 536 bytes from the offset. Zero rows are ruled out first because
            // rows - 1 would wrap.
            if (rowBytes > f.Footprint.RowPitch || rows == 0 ||
                f.Offset + uint64_t{rows - 1} * f.Footprint.RowPitch + rowBytes > resource.Size()) {
                SW_VALIDATION_ERROR("%s: placed footprint does not fit in buffer %s", what,
                                    ResourceLabel(resource).c_str());
                return false;
            }
            Use(&resource, 0, destination ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_COPY_SOURCE,
                what);
            *end = {resource.Data() + f.Offset, f.Footprint.RowPitch, f.Footprint.Width, f.Footprint.Height,
                    f.Footprint.Format};
            return true;
        }
        const SubresourceLayout& layout = resource.Layout(location.subresource);
        Use(&resource, location.subresource,
            destination ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_COPY_SOURCE, what);
        *end = {resource.Data() + layout.offset, layout.rowPitch, layout.width, layout.height,
                resource.Desc().Format};
        return true;
    };
    End dst;
    End src;
    if (!describe(c.dst, true, &dst) || !describe(c.src, false, &src))
        return;
    if (!CopyCompatible(dst.format, src.format)) {
        SW_VALIDATION_ERROR("CopyTextureRegion: formats %d and %d cannot be copied into one another",
                            src.format, dst.format);
        return;
    }
    D3D12_BOX box = c.hasBox ? c.box : D3D12_BOX{0, 0, 0, src.width, src.height, 1};
    // The left/right and top/bottom tests come first, so the subtractions after them cannot wrap.
    // An empty box is an error here, not a copy of nothing.
    if (box.left >= box.right || box.top >= box.bottom || box.right > src.width || box.bottom > src.height ||
        c.x + (box.right - box.left) > dst.width || c.y + (box.bottom - box.top) > dst.height || c.z != 0) {
        SW_VALIDATION_ERROR("CopyTextureRegion: the region lies outside the source or the destination");
        return;
    }
    const FormatInfo& info = *GetFormatInfo(src.format);
    const uint32_t block = info.blockSize;
    // Only the starts must lie on a block boundary. An end may fall inside a block, as at the edge
    // of a level 10 texels wide; the rounding below then takes the whole block.
    if (box.left % block || box.top % block || c.x % block || c.y % block) {
        SW_VALIDATION_ERROR("CopyTextureRegion: block-compressed regions must start on block boundaries");
        return;
    }
    const uint32_t rows = (box.bottom - box.top + block - 1) / block;
    const uint64_t rowBytes = uint64_t{(box.right - box.left + block - 1) / block} * info.bytesPerBlock;
    // Texel positions become block positions: x = 8 with 4x4 blocks of 8 bytes is block 2, so 16
    // bytes into the row.
    uint8_t* to =
        dst.data + uint64_t{c.y / block} * dst.rowPitch + uint64_t{c.x / block} * info.bytesPerBlock;
    const uint8_t* from =
        src.data + uint64_t{box.top / block} * src.rowPitch + uint64_t{box.left / block} * info.bytesPerBlock;
    // Taken only after the last check, so a rejected copy never locks the destination.
    const Resource::WriteLock lock(*c.dst.resource);
    CopyRows(to, dst.rowPitch, from, src.rowPitch, rows, rowBytes);
}

}  // namespace sw
