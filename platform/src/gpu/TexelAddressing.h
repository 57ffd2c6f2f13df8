// From texture coordinates to texels: the snapping of a coordinate to 1/256 texel, the texel a point
// sample takes, the address modes and the view's component mapping. Shared by sample2D and by the
// rasterizer's texel-copy spans, so both pick exactly the same texels.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <sw_shader.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sw {

// Float to integer, rounding to nearest even as the documented conversion to fixed point does.
inline int32_t RoundToInt(float v) {
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(v));  // one instruction under the default rounding mode
#else
    return static_cast<int32_t>(std::nearbyint(v));
#endif
}

// Texture coordinate to texel position in 1/256 steps; NaN counts as 0 and huge values are held in
// range (2^22 texels either way).
inline int32_t ToFixed(float coordinate, uint32_t size, float bias) {
    float scaled = coordinate * static_cast<float>(size) + bias;
    if (scaled != scaled)
        scaled = 0.0f;
    scaled = scaled > -4194304.0f ? (scaled < 4194304.0f ? scaled : 4194304.0f) : -4194304.0f;
    return RoundToInt(scaled * 256.0f);
}

// Point sampling: the texel each coordinate falls in, floor(coordinate * size) taken from the
// coordinate snapped to 1/256 texel, as ToFixed does it.
inline void TexelIndices(const float* coordinates, uint32_t count, uint32_t size, int32_t* texels) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // Scaling by size * 256 in one step rounds as scaling by size and then by 256 does (256 is exact).
    const __m128 scale = _mm_set1_ps(static_cast<float>(size) * 256.0f);
    const __m128 lo = _mm_set1_ps(-4194304.0f * 256.0f);
    const __m128 hi = _mm_set1_ps(4194304.0f * 256.0f);
    for (; i + 4 <= count; i += 4) {
        __m128 c = _mm_mul_ps(_mm_loadu_ps(coordinates + i), scale);
        c = _mm_and_ps(c, _mm_cmpord_ps(c, c));  // NaN becomes 0
        c = _mm_min_ps(_mm_max_ps(c, lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + i), _mm_srai_epi32(_mm_cvtps_epi32(c), 8));
    }
#endif
    for (; i < count; ++i) texels[i] = ToFixed(coordinates[i], size, 0.0f) >> 8;
}

// Texel index through an address mode; -1 when it lands in the border.
inline int32_t Address(int32_t texel, uint32_t size, D3D12_TEXTURE_ADDRESS_MODE mode) {
    const auto n = static_cast<int64_t>(size);
    if (texel >= 0 && texel < n)
        return static_cast<int32_t>(texel);
    switch (mode) {
        case D3D12_TEXTURE_ADDRESS_MODE_WRAP:
            return static_cast<int32_t>(((texel % n) + n) % n);
        case D3D12_TEXTURE_ADDRESS_MODE_MIRROR: {
            const int64_t m = ((texel % (2 * n)) + 2 * n) % (2 * n);
            return static_cast<int32_t>(m < n ? m : 2 * n - 1 - m);
        }
        case D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE: {
            const int64_t m = texel < 0 ? -texel - 1 : texel;
            return static_cast<int32_t>(m < n ? m : n - 1);
        }
        case D3D12_TEXTURE_ADDRESS_MODE_BORDER:
            return -1;
        case D3D12_TEXTURE_ADDRESS_MODE_CLAMP:
        default:
            return static_cast<int32_t>(texel < 0 ? 0 : n - 1);
    }
}

inline bool IsDefaultMapping(uint32_t mapping) {
    return (mapping & 0xFFF) == (D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING & 0xFFF);
}

// Rearranges four planes of `count` colours (plane c at out + c * SW_PIXEL_BATCH) as the view's
// component mapping says.
inline void ApplyMapping(uint32_t mapping, uint32_t count, float* out) {
    constexpr uint32_t N = SW_PIXEL_BATCH;
    if (IsDefaultMapping(mapping))
        return;
    float original[4 * N];
    std::memcpy(original, out, sizeof(float) * 4 * N);
    for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t select = (mapping >> (3 * c)) & 7;
        for (uint32_t i = 0; i < count; ++i) {
            out[c * N + i] = select < 4 ? original[select * N + i] : (select == 5 ? 1.0f : 0.0f);
        }
    }
}

}  // namespace sw
