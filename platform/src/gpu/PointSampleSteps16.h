// The steps of a point sample of 8-bit four-channel texels, sixteen lanes in AVX-512 registers: the
// texel a coordinate falls in, the texels' words (one load and a permute where they lie close on one
// row, else a gather) and their channels as floats. Shared by the separate steps (PointTexels,
// GatherTexelWords, the word loads) and by PointSampleWords, which runs them without leaving the
// registers.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include "gpu/LaneStores.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace sw {

// TexelIndices' steps sixteen at a time: scale by size * 256, NaN to 0, clamp, round to nearest, drop
// the 1/256 fraction.
__attribute__((target("avx512f"), always_inline)) inline __m512i TexelIndices16(__m512 coordinates,
                                                                                uint32_t size) {
    const __m512 scaled = _mm512_mul_ps(coordinates, _mm512_set1_ps(static_cast<float>(size) * 256.0f));
    const __m512 numbers = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(scaled, scaled, _CMP_ORD_Q), scaled);
    const __m512 clamped = _mm512_min_ps(_mm512_max_ps(numbers, _mm512_set1_ps(-4194304.0f * 256.0f)),
                                         _mm512_set1_ps(4194304.0f * 256.0f));
    return _mm512_srai_epi32(_mm512_cvtps_epi32(clamped), 8);
}

// Lanes whose position lies outside a width x height texture (unsigned comparisons: negative
// positions count as huge).
__attribute__((target("avx512f"), always_inline)) inline __mmask16 Outside16(__mmask16 lanes, __m512i column,
                                                                             __m512i row, uint32_t width,
                                                                             uint32_t height) {
    return _mm512_mask_cmpge_epu32_mask(lanes, column, _mm512_set1_epi32(static_cast<int>(width))) |
           _mm512_mask_cmpge_epu32_mask(lanes, row, _mm512_set1_epi32(static_cast<int>(height)));
}

// The 4-byte texels at (column, row) of `data`, all inside the texture. Where the sixteen lie on one
// row within sixteen texels of the first (a picture shown at its size or larger), one load and a
// permute instead of the gather.
__attribute__((target("avx512f"), always_inline)) inline __m512i TexelWords16(const uint8_t* data,
                                                                              uint32_t rowPitch,
                                                                              uint32_t width, __m512i column,
                                                                              __m512i row, __mmask16 lanes) {
    const int32_t firstColumn = _mm_cvtsi128_si32(_mm512_castsi512_si128(column));
    const int32_t firstRow = _mm_cvtsi128_si32(_mm512_castsi512_si128(row));
    const __m512i near = _mm512_sub_epi32(column, _mm512_set1_epi32(firstColumn));
    if (lanes == 0xFFFF && firstColumn + 16 <= static_cast<int64_t>(width) &&
        _mm512_cmpneq_epi32_mask(row, _mm512_set1_epi32(firstRow)) == 0 &&
        _mm512_cmpgt_epu32_mask(near, _mm512_set1_epi32(15)) == 0) {
        const uint8_t* start = data + size_t(firstRow) * rowPitch + size_t(firstColumn) * 4;
        return _mm512_permutexvar_epi32(near, _mm512_loadu_si512(start));
    }
    const __m512i offsets = _mm512_add_epi32(
        _mm512_mullo_epi32(row, _mm512_set1_epi32(static_cast<int>(rowPitch))), _mm512_slli_epi32(column, 2));
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, offsets, data, 1);
}

// The byte at `kByte` of each word over 255 as a float, correctly rounded, in three steps. The byte c
// repeated in all four bytes of its word makes w = c * 0x01010101 = c / 255 * (2^32 - 1), so c / 255 =
// w * 2^-32 * (1 + 2^-32 + ...), a hair above w * 2^-32. The bits a float drops from w are its lowest
// ones, as many as c has, and hold c itself: never less than half of what they span, and only a power
// of two lies exactly half way. Rounding the quotient to nearest therefore always rounds w up, which
// an upward conversion does, and 2^-32 scales it exactly. (0 stays 0; 255 gives 1.)
template <int kByte>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512 Channel16(__m512i packed) {
    // Byte kByte of each of the four words in a 16-byte lane, into all of that word's bytes.
    const __m512i spread =
        _mm512_shuffle_epi8(packed, _mm512_set4_epi32((12 + kByte) * 0x01010101, (8 + kByte) * 0x01010101,
                                                      (4 + kByte) * 0x01010101, kByte * 0x01010101));
    return _mm512_mul_ps(_mm512_cvt_roundepu32_ps(spread, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC),
                         _mm512_set1_ps(0x1p-32f));
}

// UNORM 8888 words as four planes of floats (plane c at rgba + c * stride), each the correctly rounded
// division by 255; alpha 1 for X8.
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void StoreChannels16(__m512i packed,
                                                                                       __mmask16 lanes,
                                                                                       float* rgba,
                                                                                       uint32_t stride) {
    StoreLanes16(rgba, lanes, Channel16 < kBgr ? 2 : 0 > (packed));
    StoreLanes16(rgba + stride, lanes, Channel16<1>(packed));
    StoreLanes16(rgba + 2 * stride, lanes, Channel16 < kBgr ? 0 : 2 > (packed));
    StoreLanes16(rgba + 3 * stride, lanes, kOpaqueX ? _mm512_set1_ps(1.0f) : Channel16<3>(packed));
}

}  // namespace sw
#endif
