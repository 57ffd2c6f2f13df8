/*
 * Point-samples textures of three 32-bit formats, sixteen coordinates at a time, with AVX-512. The
 * entry point first checks that the vector path applies, then turns the format into compile-time
 * flags for channel order and opaque alpha, so the loop has no format branch. Each group goes from
 * coordinates to texel indices, gathered words and four float planes. A group with a position
 * outside the texture has its positions stored instead of its colours, and the caller learns of it
 * from the returned mask.
 */
#include "gpu/PointSampleWords.h"
#include "gpu/VectorWarnings.h"

#include "gpu/PointSampleSteps16.h"
#include "gpu/TexelGather.h"
#include "gpu/TexelWordGather.h"

namespace sw {
namespace {

#if defined(__x86_64__) || defined(__i386__)
SW_AVX512_CODE_BEGIN
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx512f,avx512bw"))) uint32_t Sample16(const BoundTexture& tex, const float* u,
                                                              const float* v, uint32_t count, float* out,
                                                              int32_t* x, int32_t* y) {
    constexpr uint32_t N = SW_PIXEL_BATCH;
    uint32_t outsideGroups = 0;
    for (uint32_t i = 0; i < count; i += 16) {
        const __mmask16 lanes = LanesLeft16(count - i);
        const __m512i column = TexelIndices16(LoadLanes16(u + i, lanes), tex.width);
        const __m512i row = TexelIndices16(LoadLanes16(v + i, lanes), tex.height);
        if (Outside16(lanes, column, row, tex.width, tex.height) != 0) {
            StoreLanes16(x + i, lanes, column);
            StoreLanes16(y + i, lanes, row);
            // One bit per group: with count 40 the groups start at 0, 16 and 32, the last has 8
            // lanes, and a stray position in it sets bit 2.
            outsideGroups |= 1u << (i / 16);
            continue;
        }
        const __m512i words = TexelWords16(tex.data, tex.rowPitch, tex.width, column, row, lanes);
        StoreChannels16<kBgr, kOpaqueX>(words, lanes, out + i, N);
    }
    return outsideGroups;
}
SW_AVX512_CODE_END
#endif

}  // namespace

bool PointSampleWords(const BoundTexture& tex, const float* u, const float* v, uint32_t count, float* out,
                      int32_t* x, int32_t* y, uint32_t* outsideGroups) {
#if defined(__x86_64__) || defined(__i386__)
    if (TexelVectorBits() != 512 || !tex.loadWords || !FitsWordOffsets(tex.rowPitch, tex.height))
        return false;
    switch (tex.format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            *outsideGroups = Sample16<false, false>(tex, u, v, count, out, x, y);
            return true;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            *outsideGroups = Sample16<true, false>(tex, u, v, count, out, x, y);
            return true;
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            *outsideGroups = Sample16<true, true>(tex, u, v, count, out, x, y);
            return true;
        default:
            return false;
    }
#else
    return false;
#endif
}

}  // namespace sw
