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

// Code / 255 correctly rounded without a division: the product with the rounded reciprocal is
// corrected once by its exact residual (a fused multiply-add), which lands on the rounded quotient
// for every code 0..255.
__attribute__((target("avx512f"), always_inline)) inline __m512 UnitFromCodes16(__m512i codes) {
    const __m512 value = _mm512_cvtepi32_ps(codes);
    const __m512 reciprocal = _mm512_set1_ps(1.0f / 255.0f);
    const __m512 estimate = _mm512_mul_ps(value, reciprocal);
    const __m512 residual = _mm512_fnmadd_ps(estimate, _mm512_set1_ps(255.0f), value);
    return _mm512_fmadd_ps(residual, reciprocal, estimate);
}

// The byte at `kShift` of each word, as a float.
template <int kShift>
__attribute__((target("avx512f"), always_inline)) inline __m512 Channel16(__m512i packed) {
    return UnitFromCodes16(_mm512_and_si512(_mm512_srli_epi32(packed, kShift), _mm512_set1_epi32(0xFF)));
}

// UNORM 8888 words as four planes of floats (plane c at rgba + c * stride), each the correctly rounded
// division by 255; alpha 1 for X8.
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx512f"), always_inline)) inline void StoreChannels16(__m512i packed, __mmask16 lanes,
                                                                              float* rgba, uint32_t stride) {
    StoreLanes16(rgba, lanes, Channel16 < kBgr ? 16 : 0 > (packed));
    StoreLanes16(rgba + stride, lanes, Channel16<8>(packed));
    StoreLanes16(rgba + 2 * stride, lanes, Channel16 < kBgr ? 0 : 16 > (packed));
    StoreLanes16(rgba + 3 * stride, lanes,
                 kOpaqueX ? _mm512_set1_ps(1.0f) : UnitFromCodes16(_mm512_srli_epi32(packed, 24)));
}

}  // namespace sw
#endif
