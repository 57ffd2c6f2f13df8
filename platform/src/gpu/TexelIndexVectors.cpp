/*
 * Turns a batch of sample coordinates into texel columns and rows and tells whether the whole
 * batch landed inside the texture. With 512-bit vectors a single loop computes, stores and checks
 * the positions; otherwise TexelIndices fills both arrays and InsideTexture then reads them back.
 * A false result stops nothing early: x and y are filled for the whole batch either way.
 */
#include "gpu/TexelIndexVectors.h"
#include "gpu/VectorWarnings.h"

#include "gpu/TexelAddressing.h"
#include "gpu/PointSampleSteps16.h"
#include "gpu/TexelGather.h"

#include <climits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

#if defined(__x86_64__) || defined(__i386__)
SW_AVX512_CODE_BEGIN
__attribute__((target("avx512f"))) bool PointTexels16(const float* u, const float* v, uint32_t count,
                                                      uint32_t width, uint32_t height, int32_t* x,
                                                      int32_t* y) {
    __mmask16 outside = 0;
    for (uint32_t i = 0; i < count; i += 16) {
        const __mmask16 lanes = LanesLeft16(count - i);
        const __m512i column = TexelIndices16(LoadLanes16(u + i, lanes), width);
        const __m512i row = TexelIndices16(LoadLanes16(v + i, lanes), height);
        StoreLanes16(x + i, lanes, column);
        StoreLanes16(y + i, lanes, row);
        // Failures pile up in one mask across vectors, so the loop has no early exit and a later
        // good vector can't hide an earlier bad one.
        outside |= Outside16(lanes, column, row, width, height);
    }
    return outside == 0;
}
SW_AVX512_CODE_END
#endif

}  // namespace

bool InsideTexture(const int32_t* x, const int32_t* y, uint32_t count, uint32_t width, uint32_t height) {
    uint32_t i = 0;
    bool inside = true;
#if defined(__SSE2__)
    // Unsigned comparisons as signed ones with the top bit flipped: negative positions count as huge.
    const __m128i flip = _mm_set1_epi32(INT32_MIN);
    // With a width of 256 the limit becomes 0x80000100: position 255 flips to 0x800000FF, which is
    // smaller as a signed number, while -1 flips to 0x7FFFFFFF, the largest, and counts as
    // outside.
    const __m128i w = _mm_set1_epi32(static_cast<int>(width ^ 0x80000000u));
    const __m128i h = _mm_set1_epi32(static_cast<int>(height ^ 0x80000000u));
    __m128i outside = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)), flip);
        const __m128i py = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)), flip);
        outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(w, px) ^ _mm_set1_epi32(-1),
                                                     _mm_cmpgt_epi32(h, py) ^ _mm_set1_epi32(-1)));
    }
    inside = _mm_movemask_epi8(outside) == 0;
#endif
    // Takes what the vectors left, at most three positions after SSE2. The casts make negative
    // positions huge here too, and an empty batch gives true.
    for (; i < count; ++i)
        inside &= (static_cast<uint32_t>(x[i]) < width) & (static_cast<uint32_t>(y[i]) < height);
    return inside;
}

bool PointTexels(const float* u, const float* v, uint32_t count, uint32_t width, uint32_t height, int32_t* x,
                 int32_t* y) {
#if defined(__x86_64__) || defined(__i386__)
    if (TexelVectorBits() == 512)
        return PointTexels16(u, v, count, width, height, x, y);
#endif
    TexelIndices(u, count, width, x);
    TexelIndices(v, count, height, y);
    return InsideTexture(x, y, count, width, height);
}

}  // namespace sw
