/*
 * Turns a batch of texture coordinates into colours for a pixel program. Sample2D finds the texel
 * positions, Fetch reads one texel per pixel there unless PointSampleWords has already done so,
 * and the view's component mapping comes last, so it rearranges border colours too. Linear
 * filtering makes four fetches and blends them. Colours lie in four planes of N floats, channel c
 * of pixel i at c * N + i. MakeSampler fills the sampler state that Sample2D reads.
 */
#include "gpu/ShaderBindings.h"

#include "gpu/Formats.h"
#include "gpu/PointSampleWords.h"
#include "gpu/TexelAddressing.h"
#include "gpu/TexelIndexVectors.h"
#include "gpu/TexelWordGather.h"

#include <algorithm>
#include <cstring>

namespace sw {
namespace {

constexpr uint32_t N = SW_PIXEL_BATCH;
const uint8_t kZeroTexel[16] = {};

// One tap per pixel at integer texel positions; border taps take the border colour. `inside`: every
// position lies inside the texture.
inline void Fetch(const BoundTexture& tex, const BoundSampler& smp, const int32_t* x, const int32_t* y,
                  uint32_t count, bool inside, float* out) {
    // Inside the texture every address mode gives the texel itself: no per-pixel mode, no border.
    if (inside) {
        if (tex.loadWords && FitsWordOffsets(tex.rowPitch, tex.height)) {
            alignas(64) uint32_t words[N];
            GatherTexelWords(tex.data, tex.rowPitch, tex.width, x, y, count, words);
            tex.loadWords(words, count, out, N);
            return;
        }
        const uint8_t* addresses[N];  // the first `count` are set
        for (uint32_t i = 0; i < count; ++i) {
            // Widened before the multiplication, so a row offset past 4 GiB does not wrap in 32
            // bits. The casts need positions that are not negative, which `inside` promises.
            addresses[i] = tex.data + static_cast<size_t>(y[i]) * tex.rowPitch +
                           static_cast<size_t>(x[i]) * tex.bytesPerTexel;
        }
        tex.load(addresses, count, out, N);
        return;
    }
    const uint8_t* addresses[N] = {};
    bool border[N];
    bool anyBorder = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t tx = Address(x[i], tex.width, smp.addressU);
        const int32_t ty = Address(y[i], tex.height, smp.addressV);
        // One axis in the border is enough. At width 4, texel -1 becomes 3 under wrap and 0 under
        // clamp, but stays -1 under border.
        border[i] = tx < 0 || ty < 0;
        anyBorder |= border[i];
        // The load takes an address for each pixel, so border pixels point at zero bytes until
        // their colour is written over the result below.
        addresses[i] = border[i] ? kZeroTexel
                                 : tex.data + static_cast<size_t>(ty) * tex.rowPitch +
                                       static_cast<size_t>(tx) * tex.bytesPerTexel;
    }
    tex.load(addresses, count, out, N);
    if (!anyBorder)
        return;
    float borderColor[4];
    BorderForFormat(smp.border, tex.format, borderColor);
    for (uint32_t i = 0; i < count; ++i) {
        if (!border[i])
            continue;
        for (uint32_t c = 0; c < 4; ++c) out[c * N + i] = borderColor[c];
    }
}

}  // namespace

void ShaderBindings::Sample2D(const SwShaderResources* self, uint32_t t, uint32_t s, const float* u,
                              const float* v, uint32_t count, float* out) {
    // The constructor puts this function in sample2D, so `self` is the base part of a
    // ShaderBindings.
    const auto* bindings = static_cast<const ShaderBindings*>(self);
    // The slot checks come before the texture is indexed, and a count above N would overrun the
    // arrays below. All four planes are cleared whole, whatever the count.
    if (t >= kSlots || s >= kSlots || !bindings->textures[t].data || count > N) {
        for (uint32_t i = 0; i < 4 * N; ++i) out[i] = 0.0f;
        return;
    }
    const BoundTexture& tex = bindings->textures[t];
    const BoundSampler& smp = bindings->samplers[s];
    int32_t x[N];
    int32_t y[N];
    uint32_t outsideGroups = 0;
    if (!smp.linear && PointSampleWords(tex, u, v, count, out, x, y, &outsideGroups)) {
        // Groups of sixteen with a position outside the texture go through the address modes.
        for (; outsideGroups != 0; outsideGroups &= outsideGroups - 1) {
            // The lowest set bit names the group and the loop step clears it: a mask of 0b0110
            // gives first = 16, then 32. With a count of 40 the group at 32 has only 8 pixels.
            // Offsetting `out` by `first` keeps each channel in its own plane, as the planes stay
            // N apart.
            const uint32_t first = 16 * static_cast<uint32_t>(__builtin_ctz(outsideGroups));
            Fetch(tex, smp, x + first, y + first, std::min(16u, count - first), false, out + first);
        }
    } else if (!smp.linear) {
        const bool inside = PointTexels(u, v, count, tex.width, tex.height, x, y);
        Fetch(tex, smp, x, y, count, inside, out);
    } else {
        // Four taps around the sample point, weighted by its fraction between texel centres.
        float wx[N];
        float wy[N];
        for (uint32_t i = 0; i < count; ++i) {
            // The bias of -0.5 puts texel centres at whole numbers. With u = 0 and width 4, fx is
            // -128, so x is -1 and the weight is 128 / 256 = 0.5: texels -1 and 0 count equally.
            // The shift rounds down and the mask leaves a remainder from 0 to 255, for negative
            // values too.
            const int32_t fx = ToFixed(u[i], tex.width, -0.5f);
            const int32_t fy = ToFixed(v[i], tex.height, -0.5f);
            x[i] = fx >> 8;
            y[i] = fy >> 8;
            wx[i] = static_cast<float>(fx & 255) * (1.0f / 256.0f);
            wy[i] = static_cast<float>(fy & 255) * (1.0f / 256.0f);
        }
        float taps[4][4 * N];
        int32_t x1[N];
        int32_t y1[N];
        for (uint32_t i = 0; i < count; ++i) {
            // ToFixed holds positions within 2^22 texels either way, so this step cannot overflow.
            x1[i] = x[i] + 1;
            y1[i] = y[i] + 1;
        }
        // Each tap is tested and addressed on its own, since a neighbour can leave the texture
        // alone: at width 4, x = 3 is inside while x1 = 4 wraps to 0.
        Fetch(tex, smp, x, y, count, InsideTexture(x, y, count, tex.width, tex.height), taps[0]);
        Fetch(tex, smp, x1, y, count, InsideTexture(x1, y, count, tex.width, tex.height), taps[1]);
        Fetch(tex, smp, x, y1, count, InsideTexture(x, y1, count, tex.width, tex.height), taps[2]);
        Fetch(tex, smp, x1, y1, count, InsideTexture(x1, y1, count, tex.width, tex.height), taps[3]);
        for (uint32_t c = 0; c < 4; ++c) {
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t k = c * N + i;
                // Taps 0 and 1 share row y, taps 2 and 3 row y + 1. Taps of 0.2 and 0.6 with wx =
                // 0.25 give 0.3.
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
    const uint32_t channels = info ? info->channels : (kChannelR | kChannelG | kChannelB | kChannelA);
    const bool floatFormat = format == DXGI_FORMAT_R32G32B32A32_FLOAT ||
                             format == DXGI_FORMAT_R32G32B32_FLOAT ||
                             format == DXGI_FORMAT_R16G16B16A16_FLOAT || format == DXGI_FORMAT_R32G32_FLOAT ||
                             format == DXGI_FORMAT_R16G16_FLOAT || format == DXGI_FORMAT_R32_FLOAT ||
                             format == DXGI_FORMAT_R16_FLOAT;
    for (uint32_t c = 0; c < 4; ++c) {
        // Float formats keep the given value, others take it clamped. A clamped format with red
        // alone turns (2, 0.5, 0.5, 0.5) into (1, 0, 0, 1).
        const float value = floatFormat ? given[c] : Saturate(given[c]);
        border[c] = (channels >> c & 1) ? value : (c == 3 ? 1.0f : 0.0f);
    }
}

namespace {

bool FillSampler(D3D12_FILTER filter, D3D12_TEXTURE_ADDRESS_MODE u, D3D12_TEXTURE_ADDRESS_MODE v,
                 const float border[4], BoundSampler* sampler) {
    // Only the minification and magnification parts choose the sampling; the mip part is ignored,
    // as a BoundTexture describes a single level. A refused filter leaves `sampler` untouched.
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
    // A static sampler names its border colour by an enumerator, so it is spelled out as four
    // floats here. Values without a case keep zero in every channel, alpha included.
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
