// The sampled side of the format conversions: texels to float colour, with the defaults for missing
// components. UNORM values convert by exact division.
#include "gpu/FormatConvert.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sw {
namespace {

// UNORM to float is an exact division; a table keeps the 8-bit case cheap.
constexpr auto kUnorm8 = [] {
    std::array<float, 256> values{};
    for (int v = 0; v < 256; ++v) values[v] = static_cast<float>(v) / 255.0f;
    return values;
}();

inline float Unorm8(uint32_t v) {
    return kUnorm8[v & 0xFF];
}

inline float UnormN(uint32_t v, float maxCode) {
    return static_cast<float>(v) / maxCode;
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
float LoadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

template <void (*kUnpack)(const uint8_t*, float*)>
void LoadTexels(const uint8_t* const* texels, uint32_t count, float* rgba, uint32_t stride) {
    for (uint32_t i = 0; i < count; ++i) {
        float c[4];
        kUnpack(texels[i], c);
        rgba[i] = c[0];
        rgba[stride + i] = c[1];
        rgba[2 * stride + i] = c[2];
        rgba[3 * stride + i] = c[3];
    }
}

void Set(float* c, float r, float g, float b, float a) {
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

template <bool kBgr, bool kSrgb, bool kOpaqueX>
void Unpack8888(const uint8_t* p, float* c) {
    auto channel = [](uint8_t v) { return kSrgb ? Srgb8ToFloat(v) : Unorm8(v); };
    const float first = channel(p[0]);
    const float third = channel(p[2]);
    Set(c, kBgr ? third : first, channel(p[1]), kBgr ? first : third, kOpaqueX ? 1.0f : Unorm8(p[3]));
}
// UNORM 8888 without sRGB: the channels of four texels at a time, divided as Unorm8's table was made
// (the same correctly rounded division, so the same floats).
template <bool kBgr, bool kOpaqueX>
void Load8888(const uint8_t* const* texels, uint32_t count, float* rgba, uint32_t stride) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 scale = _mm_set1_ps(255.0f);
    const auto channel = [&](__m128i packed, int shift) {
        return _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(packed, shift), low)), scale);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i packed =
            _mm_setr_epi32(static_cast<int>(Load32(texels[i])), static_cast<int>(Load32(texels[i + 1])),
                           static_cast<int>(Load32(texels[i + 2])), static_cast<int>(Load32(texels[i + 3])));
        _mm_storeu_ps(rgba + i, channel(packed, kBgr ? 16 : 0));
        _mm_storeu_ps(rgba + stride + i, channel(packed, 8));
        _mm_storeu_ps(rgba + 2 * stride + i, channel(packed, kBgr ? 0 : 16));
        _mm_storeu_ps(rgba + 3 * stride + i, kOpaqueX ? _mm_set1_ps(1.0f) : channel(packed, 24));
    }
#endif
    LoadTexels<Unpack8888<kBgr, false, kOpaqueX>>(texels + i, count - i, rgba + i, stride);
}

void UnpackRgba32f(const uint8_t* p, float* c) {
    Set(c, LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12));
}
void UnpackRgb32f(const uint8_t* p, float* c) {
    Set(c, LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), 1.0f);
}
void UnpackRg32f(const uint8_t* p, float* c) {
    Set(c, LoadF32(p), LoadF32(p + 4), 0.0f, 1.0f);
}
void UnpackR32f(const uint8_t* p, float* c) {
    Set(c, LoadF32(p), 0.0f, 0.0f, 1.0f);
}
void UnpackRgba16f(const uint8_t* p, float* c) {
    Set(c, HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), HalfToFloat(Load16(p + 4)),
        HalfToFloat(Load16(p + 6)));
}
void UnpackRg16f(const uint8_t* p, float* c) {
    Set(c, HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), 0.0f, 1.0f);
}
void UnpackR16f(const uint8_t* p, float* c) {
    Set(c, HalfToFloat(Load16(p)), 0.0f, 0.0f, 1.0f);
}
void UnpackRgba16(const uint8_t* p, float* c) {
    Set(c, UnormN(Load16(p), 65535.0f), UnormN(Load16(p + 2), 65535.0f), UnormN(Load16(p + 4), 65535.0f),
        UnormN(Load16(p + 6), 65535.0f));
}
void UnpackRg16(const uint8_t* p, float* c) {
    Set(c, UnormN(Load16(p), 65535.0f), UnormN(Load16(p + 2), 65535.0f), 0.0f, 1.0f);
}
void UnpackR16(const uint8_t* p, float* c) {
    Set(c, UnormN(Load16(p), 65535.0f), 0.0f, 0.0f, 1.0f);
}
void UnpackRg8(const uint8_t* p, float* c) {
    Set(c, Unorm8(p[0]), Unorm8(p[1]), 0.0f, 1.0f);
}
void UnpackR8(const uint8_t* p, float* c) {
    Set(c, Unorm8(p[0]), 0.0f, 0.0f, 1.0f);
}
void UnpackA8(const uint8_t* p, float* c) {
    Set(c, 0.0f, 0.0f, 0.0f, Unorm8(p[0]));
}
void Unpack1010102(const uint8_t* p, float* c) {
    const uint32_t v = Load32(p);
    Set(c, UnormN(v & 0x3FF, 1023.0f), UnormN(v >> 10 & 0x3FF, 1023.0f), UnormN(v >> 20 & 0x3FF, 1023.0f),
        UnormN(v >> 30, 3.0f));
}
// Extended-range 10-bit colour: code 384 is 0.0 and each step is 1/510.
void UnpackXrBias(const uint8_t* p, float* c) {
    const uint32_t v = Load32(p);
    auto channel = [](uint32_t code) { return (static_cast<float>(code) - 384.0f) / 510.0f; };
    Set(c, channel(v & 0x3FF), channel(v >> 10 & 0x3FF), channel(v >> 20 & 0x3FF), UnormN(v >> 30, 3.0f));
}
void Unpack565(const uint8_t* p, float* c) {
    const uint32_t v = Load16(p);
    Set(c, UnormN(v >> 11, 31.0f), UnormN(v >> 5 & 0x3F, 63.0f), UnormN(v & 0x1F, 31.0f), 1.0f);
}
void Unpack5551(const uint8_t* p, float* c) {
    const uint32_t v = Load16(p);
    Set(c, UnormN(v >> 10 & 0x1F, 31.0f), UnormN(v >> 5 & 0x1F, 31.0f), UnormN(v & 0x1F, 31.0f),
        static_cast<float>(v >> 15));
}

}  // namespace

TexelLoadFn GetTexelLoad(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            return LoadTexels<UnpackRgba32f>;
        case DXGI_FORMAT_R32G32B32_FLOAT:
            return LoadTexels<UnpackRgb32f>;
        case DXGI_FORMAT_R32G32_FLOAT:
            return LoadTexels<UnpackRg32f>;
        case DXGI_FORMAT_R32_FLOAT:
            return LoadTexels<UnpackR32f>;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return LoadTexels<UnpackRgba16f>;
        case DXGI_FORMAT_R16G16_FLOAT:
            return LoadTexels<UnpackRg16f>;
        case DXGI_FORMAT_R16_FLOAT:
            return LoadTexels<UnpackR16f>;
        case DXGI_FORMAT_R16G16B16A16_UNORM:
            return LoadTexels<UnpackRgba16>;
        case DXGI_FORMAT_R16G16_UNORM:
            return LoadTexels<UnpackRg16>;
        case DXGI_FORMAT_R16_UNORM:
            return LoadTexels<UnpackR16>;
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return LoadTexels<Unpack1010102>;
        case DXGI_FORMAT_R10G10B10_XR_BIAS_A2_UNORM:
            return LoadTexels<UnpackXrBias>;
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return Load8888<false, false>;
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return LoadTexels<Unpack8888<false, true, false>>;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return Load8888<true, false>;
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
            return LoadTexels<Unpack8888<true, true, false>>;
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return Load8888<true, true>;
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            return LoadTexels<Unpack8888<true, true, true>>;
        case DXGI_FORMAT_R8G8_UNORM:
            return LoadTexels<UnpackRg8>;
        case DXGI_FORMAT_R8_UNORM:
            return LoadTexels<UnpackR8>;
        case DXGI_FORMAT_A8_UNORM:
            return LoadTexels<UnpackA8>;
        case DXGI_FORMAT_B5G6R5_UNORM:
            return LoadTexels<Unpack565>;
        case DXGI_FORMAT_B5G5R5A1_UNORM:
            return LoadTexels<Unpack5551>;
        default:
            return nullptr;
    }
}

}  // namespace sw
