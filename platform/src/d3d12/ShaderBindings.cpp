/*
 * Samples bound 2D textures for a batch of pixels and reduces D3D12 sampler descriptions to the
 * few settings that sampling reads. A sample runs from coordinates to integer texel positions,
 * through the address mode to texel addresses, through the texture's loader to channel values, and
 * last through the component mapping. Values are kept in four planes, one per channel, with a
 * stride of N floats whatever the pixel count. Border colours skip the loader but not the mapping,
 * so they are first shaped to what the format could hold.
 */
#include "d3d12/ShaderBindings.h"

#include "d3d12/Formats.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sw {
namespace {

constexpr uint32_t N = SW_PIXEL_BATCH;
// Gives the loader something readable for border taps; what it produces there is overwritten
// afterwards.
const uint8_t kZeroTexel[16] = {};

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
int32_t ToFixed(float coordinate, uint32_t size, float bias) {
    float scaled = coordinate * static_cast<float>(size) + bias;
    if (scaled != scaled)
        scaled = 0.0f;
    // The limit times 256 is 2^30, which fits int32_t, so neither the conversion nor the later
    // step to the neighbouring texel can overflow.
    scaled = scaled > -4194304.0f ? (scaled < 4194304.0f ? scaled : 4194304.0f) : -4194304.0f;
    // With coordinate 0.3 and size 4, 1.2 texels become 307.2 and round to 307: texel 307 >> 8 =
    // 1, fraction 51/256.
    return RoundToInt(scaled * 256.0f);
}

// Point sampling: the texel each coordinate falls in, floor(coordinate * size) taken from the
// coordinate snapped to 1/256 texel, as ToFixed does it.
void TexelIndices(const float* coordinates, uint32_t count, uint32_t size, int32_t* texels) {
    uint32_t i = 0;
#if defined(__SSE2__)
    // Scaling by size * 256 in one step rounds as scaling by size and then by 256 does (256 is exact).
    const __m128 scale = _mm_set1_ps(static_cast<float>(size) * 256.0f);
    const __m128 lo = _mm_set1_ps(-4194304.0f * 256.0f);
    const __m128 hi = _mm_set1_ps(4194304.0f * 256.0f);
    for (; i + 4 <= count; i += 4) {
        __m128 c = _mm_mul_ps(_mm_loadu_ps(coordinates + i), scale);
        // The mask has to come before the clamp: _mm_max_ps returns its second operand when one is
        // NaN, so a NaN would end up at the lower limit instead of 0.
        c = _mm_and_ps(c, _mm_cmpord_ps(c, c));  // NaN becomes 0
        c = _mm_min_ps(_mm_max_ps(c, lo), hi);
        // The arithmetic shift floors negative positions too: -0.1 texel becomes -26, and -26 >> 8
        // is -1. Because of the snapping, 3.9996 texels round to 1024 and give texel 4, not 3.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + i), _mm_srai_epi32(_mm_cvtps_epi32(c), 8));
    }
#endif
    // Handles the last one to three coordinates, or all of them without SSE2, with the same result
    // as the vector loop.
    for (; i < count; ++i) texels[i] = ToFixed(coordinates[i], size, 0.0f) >> 8;
}

// Texel index through an address mode; -1 when it lands in the border.
inline int32_t Address(int32_t texel, uint32_t size, D3D12_TEXTURE_ADDRESS_MODE mode) {
    // Signed 64-bit, so that comparisons with negative texels work and 2 * n cannot overflow.
    const auto n = static_cast<int64_t>(size);
    if (texel >= 0 && texel < n)
        return static_cast<int32_t>(texel);
    switch (mode) {
        case D3D12_TEXTURE_ADDRESS_MODE_WRAP:
            // The remainder keeps the sign of the dividend, so n is added before the second one:
            // with n = 4, texel -1 gives -1, then 3.
            return static_cast<int32_t>(((texel % n) + n) % n);
        case D3D12_TEXTURE_ADDRESS_MODE_MIRROR: {
            // The pattern repeats every 2 * n texels and its second half runs backwards: with n =
            // 4, texel 4 stays 4 and maps to 3, while texel -1 becomes 7 and maps to 0.
            const int64_t m = ((texel % (2 * n)) + 2 * n) % (2 * n);
            return static_cast<int32_t>(m < n ? m : 2 * n - 1 - m);
        }
        case D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE: {
            // Reflects once around zero and then clamps: with n = 4, texel -1 gives 0, and -6
            // gives 5, which is held at 3.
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

// Rearranges the planes in place, three mapping bits per output channel. Selectors 0 to 3 pick a
// source channel, 5 gives one and the rest give zero.
void ApplyMapping(uint32_t mapping, uint32_t count, float* out) {
    if ((mapping & 0xFFF) == (D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING & 0xFFF))
        return;
    float original[4 * N];
    // The copy keeps sources intact while outputs are overwritten, as a swap of red and blue
    // needs. It reads all 4 * N floats, so the buffer must have that size even when count is 1.
    std::memcpy(original, out, sizeof(float) * 4 * N);
    for (uint32_t c = 0; c < 4; ++c) {
        const uint32_t select = (mapping >> (3 * c)) & 7;
        for (uint32_t i = 0; i < count; ++i) {
            out[c * N + i] = select < 4 ? original[select * N + i] : (select == 5 ? 1.0f : 0.0f);
        }
    }
}

// One tap per pixel at integer texel positions; border taps take the border colour.
inline void Fetch(const BoundTexture& tex, const BoundSampler& smp, const float* borderColor,
                  const int32_t* x, const int32_t* y, uint32_t count, float* out) {
    const uint8_t* addresses[N] = {};
    bool border[N];
    bool anyBorder = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t tx = Address(x[i], tex.width, smp.addressU);
        const int32_t ty = Address(y[i], tex.height, smp.addressV);
        // A border on either axis makes the whole tap a border tap; Address returns a negative
        // value for nothing else.
        border[i] = tx < 0 || ty < 0;
        anyBorder |= border[i];
        addresses[i] = border[i] ? kZeroTexel
                                 : tex.data + static_cast<size_t>(ty) * tex.rowPitch +
                                       static_cast<size_t>(tx) * tex.bytesPerTexel;
    }
    // The loader fills every pixel first, so the border colour must be written after it.
    tex.load(addresses, count, out, N);
    if (!anyBorder)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        if (!border[i])
            continue;
        for (uint32_t c = 0; c < 4; ++c) out[c * N + i] = borderColor[c];
    }
}

}  // namespace

// The output must hold 4 * N floats. An invalid slot, a texture without data or a count above N
// yields zeros in all planes, alpha included, with no mapping applied.
void ShaderBindings::Sample2D(const SwShaderResources* self, uint32_t t, uint32_t s, const float* u,
                              const float* v, uint32_t count, float* out) {
    const auto* bindings = static_cast<const ShaderBindings*>(self);
    if (t >= kSlots || s >= kSlots || !bindings->textures[t].data || count > N) {
        for (uint32_t i = 0; i < 4 * N; ++i) out[i] = 0.0f;
        return;
    }
    const BoundTexture& tex = bindings->textures[t];
    const BoundSampler& smp = bindings->samplers[s];
    float border[4];
    // Worked out per call because the border depends on the texture's format as well as on the
    // sampler, and any two slots can be paired.
    BorderForFormat(smp.border, tex.format, border);
    int32_t x[N];
    int32_t y[N];
    if (!smp.linear) {
        TexelIndices(u, count, tex.width, x);
        TexelIndices(v, count, tex.height, y);
        Fetch(tex, smp, border, x, y, count, out);
    } else {
        // Four taps around the sample point, weighted by its fraction between texel centres.
        float wx[N];
        float wy[N];
        for (uint32_t i = 0; i < count; ++i) {
            // The half-texel shift makes whole numbers fall on texel centres: u = 0.5 with width 4
            // gives 1.5, so fx is 384, the left texel is 1 and the weight is 0.5.
            const int32_t fx = ToFixed(u[i], tex.width, -0.5f);
            const int32_t fy = ToFixed(v[i], tex.height, -0.5f);
            x[i] = fx >> 8;
            y[i] = fy >> 8;
            // The low eight bits stay a non-negative fraction below zero as well: fx = -128 splits
            // into texel -1 and weight 0.5, which matches the floor above.
            wx[i] = static_cast<float>(fx & 255) * (1.0f / 256.0f);
            wy[i] = static_cast<float>(fy & 255) * (1.0f / 256.0f);
        }
        float taps[4][4 * N];
        int32_t x1[N];
        int32_t y1[N];
        for (uint32_t i = 0; i < count; ++i) {
            // The neighbour is not addressed here, because Fetch sends each tap through the
            // address mode on its own: with width 4, texel 3 blends with 4, which wraps to 0.
            x1[i] = x[i] + 1;
            y1[i] = y[i] + 1;
        }
        Fetch(tex, smp, border, x, y, count, taps[0]);
        Fetch(tex, smp, border, x1, y, count, taps[1]);
        Fetch(tex, smp, border, x, y1, count, taps[2]);
        Fetch(tex, smp, border, x1, y1, count, taps[3]);
        for (uint32_t c = 0; c < 4; ++c) {
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t k = c * N + i;
                // Blends along x in both rows, then along y between the two results.
                const float top = taps[0][k] + (taps[1][k] - taps[0][k]) * wx[i];
                const float bottom = taps[2][k] + (taps[3][k] - taps[2][k]) * wx[i];
                out[k] = top + (bottom - top) * wy[i];
            }
        }
    }
    ApplyMapping(tex.mapping, count, out);
}

void BorderForFormat(const float given[4], DXGI_FORMAT format, float border[4]) {
    const FormatInfo* info = GetFormatInfo(format);
    // An unknown format counts as having all four channels, so the given colour is kept.
    const uint32_t channels = info ? info->channels : (kChannelR | kChannelG | kChannelB | kChannelA);
    // Border values outside 0 to 1 survive only for the formats listed here; for others 2.0
    // becomes 1.0.
    const bool floatFormat = format == DXGI_FORMAT_R32G32B32A32_FLOAT ||
                             format == DXGI_FORMAT_R32G32B32_FLOAT ||
                             format == DXGI_FORMAT_R16G16B16A16_FLOAT || format == DXGI_FORMAT_R32G32_FLOAT ||
                             format == DXGI_FORMAT_R16G16_FLOAT || format == DXGI_FORMAT_R32_FLOAT ||
                             format == DXGI_FORMAT_R16_FLOAT;
    for (uint32_t c = 0; c < 4; ++c) {
        const float value = floatFormat ? given[c] : Saturate(given[c]);
        // Missing channels read as 0, and missing alpha as 1. A red-only float format turns (0.25,
        // 0.5, 0.5, 0.5) into (0.25, 0, 0, 1).
        border[c] = (channels >> c & 1) ? value : (c == 3 ? 1.0f : 0.0f);
    }
}

namespace {

// Common end of both MakeSampler overloads. Only filters whose minification and magnification
// agree are accepted, and the mip part of the filter is ignored. On false the sampler is left
// untouched.
bool FillSampler(D3D12_FILTER filter, D3D12_TEXTURE_ADDRESS_MODE u, D3D12_TEXTURE_ADDRESS_MODE v,
                 const float border[4], BoundSampler* sampler) {
    if (filter == D3D12_FILTER_MIN_MAG_MIP_POINT || filter == D3D12_FILTER_MIN_MAG_POINT_MIP_LINEAR) {
        sampler->linear = false;
    } else if (filter == D3D12_FILTER_MIN_MAG_MIP_LINEAR || filter == D3D12_FILTER_MIN_MAG_LINEAR_MIP_POINT) {
        sampler->linear = true;
    } else {
        return false;
    }
    sampler->addressU = u;
    sampler->addressV = v;
    for (int c = 0; c < 4; ++c) sampler->border[c] = border[c];
    return true;
}

}  // namespace

bool MakeSampler(const D3D12_SAMPLER_DESC& desc, BoundSampler* sampler) {
    return FillSampler(desc.Filter, desc.AddressU, desc.AddressV, desc.BorderColor, sampler);
}

bool MakeSampler(const D3D12_STATIC_SAMPLER_DESC& desc, BoundSampler* sampler) {
    // Transparent black is the starting value, so the default case below has nothing to set.
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    switch (desc.BorderColor) {
        case D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK:
        case D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK_UINT:
            border[3] = 1.0f;
            break;
        case D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE:
        case D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE_UINT:
            border[0] = border[1] = border[2] = border[3] = 1.0f;
            break;
        default:
            break;
    }
    return FillSampler(desc.Filter, desc.AddressU, desc.AddressV, border, sampler);
}

}  // namespace sw
