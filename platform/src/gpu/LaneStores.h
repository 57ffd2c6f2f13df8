// Stores and loads of sixteen 32-bit lanes where the last vector of a batch may be partial. A whole
// vector is written and read with plain instructions: the loads that read it next (the following
// step of the batch) are then served from the store itself, where masked ones wait until it reaches
// the cache.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

namespace sw {

// The lanes of a vector with `left` items still to do: all sixteen, or the first `left`.
inline __mmask16 LanesLeft16(uint32_t left) {
    return left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
}

__attribute__((target("avx512f"), always_inline)) inline void StoreLanes16(void* p, __mmask16 lanes,
                                                                           __m512i value) {
    if (lanes == 0xFFFF) {
        _mm512_storeu_si512(p, value);
    } else {
        _mm512_mask_storeu_epi32(p, lanes, value);
    }
}

__attribute__((target("avx512f"), always_inline)) inline void StoreLanes16(float* p, __mmask16 lanes,
                                                                           __m512 value) {
    if (lanes == 0xFFFF) {
        _mm512_storeu_ps(p, value);
    } else {
        _mm512_mask_storeu_ps(p, lanes, value);
    }
}

__attribute__((target("avx512f"), always_inline)) inline __m512 LoadLanes16(const float* p, __mmask16 lanes) {
    return lanes == 0xFFFF ? _mm512_loadu_ps(p) : _mm512_maskz_loadu_ps(lanes, p);
}

__attribute__((target("avx512f"), always_inline)) inline __m512i LoadLanes16(const int32_t* p,
                                                                             __mmask16 lanes) {
    return lanes == 0xFFFF ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi32(lanes, p);
}

}  // namespace sw
#endif
