// GetCopyableFootprints: the layout a buffer needs to hold subresources for copies, by the documented
// rules (rows padded to 256 bytes, subresources placed at 512-byte boundaries, the last row unpadded).
// It depends on the description only, never on the device.
#include "d3d12/Device.h"
#include "gpu/Formats.h"

#include <cstring>

namespace sw {
namespace {

// Rounds up by integer division, so the alignment need not be a power of two, only non-zero: 257
// to 256 gives 512, while 256 and 0 stay as they are.
uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Zero MipLevels asks for the full chain, counted by halving both sides until each is 1: 8x2, 4x1,
// 2x1, 1x1 gives 4. The result is at least 1, so the caller can divide by it.
uint32_t MipCount(const D3D12_RESOURCE_DESC& desc) {
    if (desc.MipLevels)
        return desc.MipLevels;
    uint32_t levels = 1;
    for (uint64_t w = desc.Width, h = desc.Height; w > 1 || h > 1;
         w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
        ++levels;
    }
    return levels;
}

}  // namespace

void Device::GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT firstSubresource,
                                   UINT subresourceCount, UINT64 baseOffset,
                                   D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rowCounts,
                                   UINT64* rowSizes, UINT64* totalBytes) {
    // Invalid input fills every output with all ones.
    auto fail = [&] {
        if (layouts)
            std::memset(layouts, 0xFF, sizeof(*layouts) * subresourceCount);
        if (rowCounts)
            std::memset(rowCounts, 0xFF, sizeof(*rowCounts) * subresourceCount);
        if (rowSizes)
            std::memset(rowSizes, 0xFF, sizeof(*rowSizes) * subresourceCount);
        if (totalBytes)
            *totalBytes = UINT64_MAX;
    };
    if (!desc)
        return fail();
    if (desc->Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
        if (firstSubresource != 0 || subresourceCount > 1)
            return fail();
        // A buffer is one row: with a Width of 1000 the pitch is 1024, while the row size and the
        // total stay 1000.
        if (subresourceCount == 1) {
            if (layouts)
                layouts[0] = {baseOffset,
                              {DXGI_FORMAT_UNKNOWN, static_cast<UINT>(desc->Width), 1, 1,
                               static_cast<UINT>(AlignUp(desc->Width, 256))}};
            if (rowCounts)
                rowCounts[0] = 1;
            if (rowSizes)
                rowSizes[0] = desc->Width;
        }
        if (totalBytes)
            *totalBytes = subresourceCount ? desc->Width : 0;
        return;
    }
    const FormatInfo* info = GetFormatInfo(desc->Format);
    const bool volume = desc->Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE3D;
    const uint32_t mips = MipCount(*desc);
    const uint32_t slices = volume ? 1 : desc->DepthOrArraySize;
    // These checks run before any output is written. The sum is taken in 64 bits so that a huge
    // first index plus count cannot wrap round and pass.
    if (!info || desc->Width == 0 || desc->Height == 0 || desc->DepthOrArraySize == 0 ||
        desc->Dimension < D3D12_RESOURCE_DIMENSION_TEXTURE1D ||
        desc->Dimension > D3D12_RESOURCE_DIMENSION_TEXTURE3D ||
        uint64_t{firstSubresource} + subresourceCount > uint64_t{mips} * slices) {
        return fail();
    }
    uint64_t offset = 0;
    uint64_t end = 0;
    for (UINT i = 0; i < subresourceCount; ++i) {
        // Subresources are numbered through the mips of one slice before the next slice: with 3
        // mips, number 4 is mip 1 of slice 1.
        const uint32_t mip = (firstSubresource + i) % mips;
        const uint64_t width = std::max<uint64_t>(1, desc->Width >> mip);
        const uint32_t height = std::max<uint32_t>(1, desc->Height >> mip);
        const uint32_t depth = volume ? std::max<uint32_t>(1, desc->DepthOrArraySize >> mip) : 1;
        const uint32_t block = info->blockSize;
        // Sizes count whole blocks. With 4x4 blocks of 16 bytes, a width of 10 takes 3 blocks, a
        // row of 48 bytes.
        const uint64_t blocksWide = (width + block - 1) / block;
        const uint32_t rows = (height + block - 1) / block;
        const uint64_t rowSize = blocksWide * info->bytesPerBlock;
        const uint64_t rowPitch = AlignUp(rowSize, D3D12_TEXTURE_DATA_PITCH_ALIGNMENT);
        // For 100x4 texels of 4 bytes, a row is 400 bytes and the pitch 512, so a slice takes 3 *
        // 512 + 400 = 1936. With a depth of 2, the first slice is padded to 2048 and the size is
        // 3984.
        const uint64_t sliceSize = uint64_t{rows - 1} * rowPitch + rowSize;
        const uint64_t size =
            uint64_t{depth - 1} * AlignUp(sliceSize, D3D12_TEXTURE_DATA_PITCH_ALIGNMENT) + sliceSize;
        if (layouts) {
            layouts[i].Offset = baseOffset + offset;
            // The footprint covers whole blocks too, so a 2x2 mip of a format with 4x4 blocks is
            // reported as 4x4.
            layouts[i].Footprint = {desc->Format, static_cast<UINT>(AlignUp(width, block)),
                                    static_cast<UINT>(AlignUp(height, block)), depth,
                                    static_cast<UINT>(rowPitch)};
        }
        if (rowCounts)
            rowCounts[i] = rows;
        if (rowSizes)
            rowSizes[i] = rowSize;
        // The unpadded end is kept apart from the next aligned offset, so the total has no padding
        // after the last subresource: 1936 in the example, though the next one would start at
        // 2048. Neither includes baseOffset.
        end = offset + size;
        offset = AlignUp(end, D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT);
    }
    if (totalBytes)
        *totalBytes = end;
}

}  // namespace sw
