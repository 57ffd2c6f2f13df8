// The sampled side of the format conversions: texels to float colour, with the defaults for missing
// components. UNORM values convert by exact division.
#include "gpu/FormatConvert.h"
#include "gpu/VectorWarnings.h"
#include "gpu/PointSampleSteps16.h"
#include "gpu/TexelGather.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

// UNORM to float is an exact division; a table keeps the 8-bit case cheap.
constexpr auto kUnorm8 = [] {
    // Worked out at compile time, so the table is ready before any code runs. Entry 51, for
    // example, holds 51 / 255 = 0.2.
    std::array<float, 256> values{};
    for (int v = 0; v < 256; ++v) values[v] = static_cast<float>(v) / 255.0f;
    return values;
}();

// The mask lets callers pass a whole word shifted down, with other channels still in its upper
// bits, without reading past the table.
inline float Unorm8(uint32_t v) {
    return kUnorm8[v & 0xFF];
}

// Nothing is masked here, unlike Unorm8: the caller isolates the field first, or the result goes
// above 1.
inline float UnormN(uint32_t v, float maxCode) {
    return static_cast<float>(v) / maxCode;
}

// The copy through memcpy allows a texel at any alignment, which a cast to a wider pointer would
// not.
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

// Turns a function for one texel into one for a batch. The unpacker is a template argument, so it
// can be inlined into the loop. Output is one run per channel, `stride` floats apart: with a
// stride of 64, texel 3 writes red at 3, green at 67, blue at 131 and alpha at 195. A stride below
// `count` would make the runs overwrite each other.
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

// The sRGB curve applies to the three colour channels only; alpha is linear in both cases. With
// kOpaqueX the fourth byte is ignored and alpha is 1.
template <bool kBgr, bool kSrgb, bool kOpaqueX>
void Unpack8888(const uint8_t* p, float* c) {
    auto channel = [](uint8_t v) { return kSrgb ? Srgb8ToFloat(v) : Unorm8(v); };
    const float first = channel(p[0]);
    const float third = channel(p[2]);
    Set(c, kBgr ? third : first, channel(p[1]), kBgr ? first : third, kOpaqueX ? 1.0f : Unorm8(p[3]));
}
// UNORM 8888 without sRGB from texels already read (one 32-bit word each): the channels of a vector
// of texels at a time, each the same float Unorm8's table holds (the correctly rounded division).
template <bool kBgr>
constexpr int kRedShift = kBgr ? 16 : 0;
// On a little-endian word the first byte in memory is the lowest, so swapping red and blue just
// exchanges shifts 0 and 16; green at 8 and alpha at 24 stay where they are.
template <bool kBgr>
constexpr int kBlueShift = kBgr ? 0 : 16;

#if defined(__x86_64__) || defined(__i386__)
SW_AVX512_CODE_BEGIN
// The same division for AVX2 (see UnitFromCodes16).
__attribute__((target("avx2,fma"), always_inline)) inline __m256 UnitFromCodes8(__m256i codes) {
    const __m256 value = _mm256_cvtepi32_ps(codes);
    const __m256 reciprocal = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 estimate = _mm256_mul_ps(value, reciprocal);
    // Multiplying by the rounded reciprocal can miss the true quotient in the last bit. The fused
    // step finds value - estimate * 255 without rounding the product, and the next line adds that
    // remainder, scaled down, to correct the estimate. With a separate multiply and subtract the
    // remainder itself would be rounded and the correction unreliable.
    const __m256 residual = _mm256_fnmadd_ps(estimate, _mm256_set1_ps(255.0f), value);
    return _mm256_fmadd_ps(residual, reciprocal, estimate);
}

// The byte at `kShift` of each word, as a float.
template <int kShift>
__attribute__((target("avx2,fma"), always_inline)) inline __m256 Channel8(__m256i packed) {
    // The mask must follow the shift, to drop the channels above this one.
    return UnitFromCodes8(_mm256_and_si256(_mm256_srli_epi32(packed, kShift), _mm256_set1_epi32(0xFF)));
}

// Sixteen texels at a time; the last few with masked loads and stores, so all `count` are done.
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx512f,avx512bw"))) uint32_t UnpackWords8888x16(const uint32_t* words, uint32_t count,
                                                                        float* rgba, uint32_t stride) {
    for (uint32_t i = 0; i < count; i += 16) {
        const __mmask16 lanes = LanesLeft16(count - i);
        const __m512i packed = LoadLanes16(reinterpret_cast<const int32_t*>(words + i), lanes);
        StoreChannels16<kBgr, kOpaqueX>(packed, lanes, rgba + i, stride);
    }
    // Returning the full count leaves nothing for the narrower loops in UnpackWords8888.
    return count;
}

// Eight texels at a time; returns how many it did.
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx2,fma"))) uint32_t UnpackWords8888x8(const uint32_t* words, uint32_t count,
                                                               float* rgba, uint32_t stride) {
    uint32_t i = 0;
    // Stops before a partial vector, so neither the load nor the four stores reach past `count`;
    // the caller finishes the rest.
    for (; i + 8 <= count; i += 8) {
        const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i));
        _mm256_storeu_ps(rgba + i, Channel8<kRedShift<kBgr>>(packed));
        _mm256_storeu_ps(rgba + stride + i, Channel8<8>(packed));
        _mm256_storeu_ps(rgba + 2 * stride + i, Channel8<kBlueShift<kBgr>>(packed));
        // Alpha is the top byte, so the shift alone isolates it and no mask is needed.
        _mm256_storeu_ps(rgba + 3 * stride + i,
                         kOpaqueX ? _mm256_set1_ps(1.0f) : UnitFromCodes8(_mm256_srli_epi32(packed, 24)));
    }
    return i;
}

SW_AVX512_CODE_END

bool HasFusedMultiplyAdd() {
    // The processor is asked once and the answer kept. The eight-texel code is compiled for FMA as
    // well as AVX2, so a 256-bit width alone isn't enough to run it.
    static const bool kHas = __builtin_cpu_supports("fma");
    return kHas;
}
#endif

// Works down from the widest vectors to single texels, with `i` carrying how far each stage got.
// For 23 words at 256 bits with FMA, the first stage does 16, the SSE2 loop 4 and the last loop 3.
// The stages must give identical floats, or a texel's colour would depend on its place in the
// batch.
template <bool kBgr, bool kOpaqueX>
void UnpackWords8888(const uint32_t* words, uint32_t count, float* rgba, uint32_t stride) {
    uint32_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    switch (TexelVectorBits()) {
        case 512:
            i = UnpackWords8888x16<kBgr, kOpaqueX>(words, count, rgba, stride);
            break;
        case 256:
            if (HasFusedMultiplyAdd())
                i = UnpackWords8888x8<kBgr, kOpaqueX>(words, count, rgba, stride);
            break;
        default:
            break;
    }
#endif
#if defined(__SSE2__)
    // SSE2 has no fused multiply, so this stage really divides; the division is correctly rounded
    // and therefore matches the table.
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 scale = _mm_set1_ps(255.0f);
    const auto channel = [&](__m128i packed, int shift) {
        return _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(packed, shift), low)), scale);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
        _mm_storeu_ps(rgba + i, channel(packed, kRedShift<kBgr>));
        _mm_storeu_ps(rgba + stride + i, channel(packed, 8));
        _mm_storeu_ps(rgba + 2 * stride + i, channel(packed, kBlueShift<kBgr>));
        _mm_storeu_ps(rgba + 3 * stride + i, kOpaqueX ? _mm_set1_ps(1.0f) : channel(packed, 24));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t w = words[i];
        rgba[i] = Unorm8(w >> kRedShift<kBgr>);
        rgba[stride + i] = Unorm8(w >> 8);
        rgba[2 * stride + i] = Unorm8(w >> kBlueShift<kBgr>);
        rgba[3 * stride + i] = kOpaqueX ? 1.0f : Unorm8(w >> 24);
    }
}

// The same from the texels' addresses: their words are read a batch at a time first.
template <bool kBgr, bool kOpaqueX>
void Load8888(const uint8_t* const* texels, uint32_t count, float* rgba, uint32_t stride) {
    // The words go through a small fixed buffer on the stack, so any count works without
    // allocating. A count of 150 runs as 64, 64 and 22.
    constexpr uint32_t kBatch = 64;
    uint32_t words[kBatch];
    for (uint32_t done = 0; done < count; done += kBatch) {
        const uint32_t n = count - done < kBatch ? count - done : kBatch;
        for (uint32_t i = 0; i < n; ++i) words[i] = Load32(texels[done + i]);
        // Only the start moves along within each channel's run; `stride` stays that of the whole
        // output, so the batches join up without gaps.
        UnpackWords8888<kBgr, kOpaqueX>(words, n, rgba + done, stride);
    }
}

// Float texels pass through unchanged: values outside 0 to 1 are not clamped.
void UnpackRgba32f(const uint8_t* p, float* c) {
    Set(c, LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12));
}
void UnpackRgb32f(const uint8_t* p, float* c) {
    Set(c, LoadF32(p), LoadF32(p + 4), LoadF32(p + 8), 1.0f);
}
// Colour channels the format lacks read as 0 and a missing alpha as 1; the other unpackers for
// formats with fewer channels do the same.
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
// A 16-bit code fits a float exactly, so the division is the only step that rounds.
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
// The single byte is alpha, not red, and the colour reads as black.
void UnpackA8(const uint8_t* p, float* c) {
    Set(c, 0.0f, 0.0f, 0.0f, Unorm8(p[0]));
}
// Red sits in the lowest ten bits and alpha in the top two, so alpha takes only the values 0, 1/3,
// 2/3 and 1.
void Unpack1010102(const uint8_t* p, float* c) {
    const uint32_t v = Load32(p);
    Set(c, UnormN(v & 0x3FF, 1023.0f), UnormN(v >> 10 & 0x3FF, 1023.0f), UnormN(v >> 20 & 0x3FF, 1023.0f),
        UnormN(v >> 30, 3.0f));
}
// Extended-range 10-bit colour: code 384 is 0.0 and each step is 1/510.
void UnpackXrBias(const uint8_t* p, float* c) {
    const uint32_t v = Load32(p);
    // The range runs past both ends of 0 to 1: code 0 gives about -0.753, code 894 gives exactly
    // 1.0 and code 1023 about 1.253. Alpha is still plain UNORM.
    auto channel = [](uint32_t code) { return (static_cast<float>(code) - 384.0f) / 510.0f; };
    Set(c, channel(v & 0x3FF), channel(v >> 10 & 0x3FF), channel(v >> 20 & 0x3FF), UnormN(v >> 30, 3.0f));
}
// Red is in the top bits here, unlike the 10-bit formats: 0xF800 is full red. Green has six bits
// and so its own divisor.
void Unpack565(const uint8_t* p, float* c) {
    const uint32_t v = Load16(p);
    Set(c, UnormN(v >> 11, 31.0f), UnormN(v >> 5 & 0x3F, 63.0f), UnormN(v & 0x1F, 31.0f), 1.0f);
}
// The top bit is alpha, giving exactly 0 or 1; the load widens 16 bits with zeros, so it needs no
// mask.
void Unpack5551(const uint8_t* p, float* c) {
    const uint32_t v = Load16(p);
    Set(c, UnormN(v >> 10 & 0x1F, 31.0f), UnormN(v >> 5 & 0x1F, 31.0f), UnormN(v & 0x1F, 31.0f),
        static_cast<float>(v >> 15));
}

}  // namespace

// Picks the loader once per format, so no format test runs per texel. 8-bit four-channel UNORM
// formats take the vector path through Load8888, while their sRGB forms go texel by texel because
// of the curve. Formats without a case give null, which has to be tested before calling.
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

// Offers the loaders that take texel words already read, such as those GatherTexelWords writes,
// and skip the address step. Null here doesn't mean the format can't be sampled: GetTexelLoad
// covers more formats, the sRGB ones among them.
TexelWordLoadFn GetTexelWordLoad(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return UnpackWords8888<false, false>;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return UnpackWords8888<true, false>;
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return UnpackWords8888<true, true>;
        default:
            return nullptr;
    }
}

}  // namespace sw
