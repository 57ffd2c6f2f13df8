/*
 * Converts float colours to packed render-target texels, and single sRGB and half values back to
 * float. Each packed format is a struct with Pack, which builds a texel from four floats, and
 * Mask, which turns write-enable flags into the texel bits they cover. EncodeColor packs one
 * colour, while GetSpanStore returns a function that writes a row of pixels and expects the bits
 * that WriteMaskBits gives for the same format. Linear 8-bit formats have vector paths that follow
 * the scalar arithmetic step by step. The sRGB functions read g_srgb, which is filled once and
 * then constant.
 */
#include "gpu/FormatConvert.h"
#include "gpu/VectorWarnings.h"

#include "gpu/LaneStores.h"
#include "gpu/TexelGather.h"

#include <windows.h>
#include <d3d12.h>

#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

// sRGB encode by threshold search: code k+1 starts where the exact curve, scaled by 255, reaches k + 0.5.
// Monotonic and exact against the formula, without a pow() per pixel.
struct SrgbTables {
    // The 255 borders between the 256 codes. They rise with k, which the binary search in
    // FloatToSrgb8 depends on.
    std::array<float, 255> encodeThresholds;
    std::array<float, 256> decode;
    SrgbTables() {
        for (int k = 0; k < 255; ++k) {
            // For k = 0 this is 0.5 / 255 = 0.00196, on the straight part of the curve, so the
            // border is 0.00196 / 12.92 = 0.000152 and smaller values encode to 0. The work is
            // done in double and only the result is rounded to float.
            const double encoded = (k + 0.5) / 255.0;
            const double linear =
                encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
            encodeThresholds[k] = static_cast<float>(linear);
        }
        for (int code = 0; code < 256; ++code) {
            const double c = code / 255.0;
            decode[code] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
    }
};

// Built when the library loads, so lookups need no initialisation check.
const SrgbTables g_srgb;

const SrgbTables& Srgb() {
    return g_srgb;
}

// ---- Render-target formats: float colour to packed texel ----

template <bool kBgr, bool kSrgb, bool kOpaqueX>
struct Format8888 {
    using Texel = uint32_t;
    // For red, green and blue only. Alpha goes straight to FloatToUnorm in Pack, because sRGB
    // formats store it without the curve.
    static uint32_t Channel(float v) { return kSrgb ? FloatToSrgb8(v) : FloatToUnorm(v, 255.0f); }
    static Texel Pack(float r, float g, float b, float a) {
        // The X byte of an X8 format has no meaning; it is stored as 255 so readers see an opaque pixel.
        const uint32_t alpha = kOpaqueX ? 255u : FloatToUnorm(a, 255.0f);
        const uint32_t first = kBgr ? Channel(b) : Channel(r);
        const uint32_t third = kBgr ? Channel(r) : Channel(b);
        // Opaque red, (1, 0, 0, 1), packs to 0xFF0000FF in RGBA order and to 0xFFFF0000 in BGR
        // order.
        return first | Channel(g) << 8 | third << 16 | alpha << 24;
    }
    // Must open the same byte in which Pack puts each channel, so red and blue trade places with
    // kBgr. The fourth byte follows the alpha flag, also when it holds X.
    static uint64_t Mask(uint32_t writeMask) {
        uint64_t bits = 0;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_RED)
            bits |= kBgr ? 0x00FF0000u : 0x000000FFu;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_GREEN)
            bits |= 0x0000FF00u;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_BLUE)
            bits |= kBgr ? 0x000000FFu : 0x00FF0000u;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_ALPHA)
            bits |= 0xFF000000u;
        return bits;
    }
};

struct Format1010102 {
    using Texel = uint32_t;
    static Texel Pack(float r, float g, float b, float a) {
        // Three fields of ten bits and two bits of alpha on top. An alpha of 0.5 becomes 0.5 * 3 +
        // 0.5 = 2, the third of its four levels.
        return FloatToUnorm(r, 1023.0f) | FloatToUnorm(g, 1023.0f) << 10 | FloatToUnorm(b, 1023.0f) << 20 |
               FloatToUnorm(a, 3.0f) << 30;
    }
    static uint64_t Mask(uint32_t writeMask) {
        uint64_t bits = 0;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_RED)
            bits |= 0x000003FFu;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_GREEN)
            bits |= 0x000FFC00u;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_BLUE)
            bits |= 0x3FF00000u;
        if (writeMask & D3D12_COLOR_WRITE_ENABLE_ALPHA)
            bits |= 0xC0000000u;
        return bits;
    }
};

uint64_t Mask16x4(uint32_t writeMask) {
    uint64_t bits = 0;
    for (int c = 0; c < 4; ++c) {
        // Relies on the write-enable flags being 1, 2, 4 and 8 for red, green, blue and alpha, the
        // order of the 16-bit fields. Red with alpha, 9, gives 0xFFFF00000000FFFF.
        if (writeMask & (1u << c))
            bits |= uint64_t{0xFFFF} << (16 * c);
    }
    return bits;
}

struct FormatHalf4 {
    using Texel = uint64_t;
    static Texel Pack(float r, float g, float b, float a) {
        // Each half is widened to 64 bits before its shift; shifting a 32-bit value by 32 or 48
        // would be undefined.
        return uint64_t{FloatToHalf(r)} | uint64_t{FloatToHalf(g)} << 16 | uint64_t{FloatToHalf(b)} << 32 |
               uint64_t{FloatToHalf(a)} << 48;
    }
    static uint64_t Mask(uint32_t writeMask) { return Mask16x4(writeMask); }
};

struct FormatUnorm16x4 {
    using Texel = uint64_t;
    static Texel Pack(float r, float g, float b, float a) {
        return uint64_t{FloatToUnorm(r, 65535.0f)} | uint64_t{FloatToUnorm(g, 65535.0f)} << 16 |
               uint64_t{FloatToUnorm(b, 65535.0f)} << 32 | uint64_t{FloatToUnorm(a, 65535.0f)} << 48;
    }
    static uint64_t Mask(uint32_t writeMask) { return Mask16x4(writeMask); }
};

// Writes `count` texels from four planes of floats: all reds, then all greens, blues and alphas,
// each plane `stride` floats after the one before. With a partial mask the old texel is read and
// its bits outside the mask are kept; with a full mask the target is only written.
template <typename F>
void StoreSpan(const float* rgba, uint32_t stride, uint32_t count, void* dst, uint64_t maskBits) {
    using Texel = typename F::Texel;
    const float* r = rgba;
    const float* g = rgba + stride;
    const float* b = rgba + 2 * stride;
    const float* a = rgba + 3 * stride;
    auto* out = static_cast<Texel*>(dst);
    const auto mask = static_cast<Texel>(maskBits);
    if (mask == static_cast<Texel>(F::Mask(D3D12_COLOR_WRITE_ENABLE_ALL))) {
        for (uint32_t i = 0; i < count; ++i) out[i] = F::Pack(r[i], g[i], b[i], a[i]);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = (out[i] & ~mask) | (F::Pack(r[i], g[i], b[i], a[i]) & mask);
    }
}

// 8-bit UNORM colour a vector of pixels at a time, with the same arithmetic as the scalar conversion
// (max/min clamp NaN to 0, then multiply, add 0.5 and truncate, each rounded on its own). Every bit
// written: the target is not read (a full-screen draw would read it all from memory).

#if defined(__x86_64__) || defined(__i386__)
SW_AVX512_CODE_BEGIN
// The multiply takes the current rounding direction explicitly so that the compiler keeps it apart from
// the add, as the scalar conversion does (fusing them gives the same bytes for every float in [0, 1]
// today, but the arithmetic stays the one the scalar code does).
__attribute__((target("avx512f"), always_inline)) inline __m512i Unorm8x16(__m512 value) {
    // The operand order matters: for a NaN the max instruction returns its second operand, here
    // zero. With the operands swapped the NaN would pass through to the min.
    const __m512 clamped = _mm512_min_ps(_mm512_max_ps(value, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
    const __m512 scaled = _mm512_mul_round_ps(clamped, _mm512_set1_ps(255.0f), _MM_FROUND_CUR_DIRECTION);
    // Truncation after adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return _mm512_cvttps_epi32(_mm512_add_ps(scaled, _mm512_set1_ps(0.5f)));
}

// Sixteen pixels at a time; the last few with masked loads and stores, so all `count` are done.
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx512f"))) void StoreSpan8888x16(const float* r, const float* g, const float* b,
                                                         const float* a, uint32_t count, uint32_t* out,
                                                         uint32_t mask) {
    const bool whole = mask == 0xFFFFFFFFu;
    const __m512i keep = _mm512_set1_epi32(static_cast<int>(~mask));
    const __m512i take = _mm512_set1_epi32(static_cast<int>(mask));
    for (uint32_t i = 0; i < count; i += 16) {
        // A span of 20 pixels takes one turn with all sixteen lanes and one with four.
        const __mmask16 lanes = LanesLeft16(count - i);
        const __m512i first = Unorm8x16(LoadLanes16((kBgr ? b : r) + i, lanes));
        const __m512i second = Unorm8x16(LoadLanes16(g + i, lanes));
        const __m512i third = Unorm8x16(LoadLanes16((kBgr ? r : b) + i, lanes));
        const __m512i alpha = kOpaqueX ? _mm512_set1_epi32(static_cast<int>(0xFF000000u))
                                       : _mm512_slli_epi32(Unorm8x16(LoadLanes16(a + i, lanes)), 24);
        __m512i packed = _mm512_or_si512(_mm512_or_si512(first, _mm512_slli_epi32(second, 8)),
                                         _mm512_or_si512(_mm512_slli_epi32(third, 16), alpha));
        if (!whole) {
            // The masked load does not touch lanes past the end, so nothing beyond out + count is
            // read.
            packed = _mm512_or_si512(_mm512_and_si512(_mm512_maskz_loadu_epi32(lanes, out + i), keep),
                                     _mm512_and_si512(packed, take));
        }
        StoreLanes16(out + i, lanes, packed);
    }
}

SW_AVX512_CODE_END

__attribute__((target("avx2"), always_inline)) inline __m256i Unorm8x8(__m256 value) {
    // As in Unorm8x16, `value` has to be the first operand of max for a NaN to become 0.
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(clamped, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
}

// Eight pixels at a time; returns how many it did.
template <bool kBgr, bool kOpaqueX>
__attribute__((target("avx2"))) uint32_t StoreSpan8888x8(const float* r, const float* g, const float* b,
                                                         const float* a, uint32_t count, uint32_t* out,
                                                         uint32_t mask) {
    const bool whole = mask == 0xFFFFFFFFu;
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(~mask));
    const __m256i take = _mm256_set1_epi32(static_cast<int>(mask));
    uint32_t i = 0;
    // Written as i + 8 <= count because count - 8 would wrap around for spans shorter than eight
    // pixels.
    for (; i + 8 <= count; i += 8) {
        const __m256i first = Unorm8x8(_mm256_loadu_ps((kBgr ? b : r) + i));
        const __m256i second = Unorm8x8(_mm256_loadu_ps(g + i));
        const __m256i third = Unorm8x8(_mm256_loadu_ps((kBgr ? r : b) + i));
        const __m256i alpha = kOpaqueX ? _mm256_set1_epi32(static_cast<int>(0xFF000000u))
                                       : _mm256_slli_epi32(Unorm8x8(_mm256_loadu_ps(a + i)), 24);
        __m256i packed = _mm256_or_si256(_mm256_or_si256(first, _mm256_slli_epi32(second, 8)),
                                         _mm256_or_si256(_mm256_slli_epi32(third, 16), alpha));
        auto* target = reinterpret_cast<__m256i*>(out + i);
        if (!whole)
            packed = _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(target), keep),
                                     _mm256_and_si256(packed, take));
        _mm256_storeu_si256(target, packed);
    }
    // The largest multiple of eight within count, 16 for a span of 20; the caller has to store the
    // rest.
    return i;
}
#endif

// Stores linear 8-bit spans with the widest vectors available. The AVX-512 path finishes the span
// by itself; after the AVX2 path the SSE2 loop and then the scalar loop carry on from i. A span of
// 23 pixels with AVX2 is done as 16 by eights, 4 by SSE2 and 3 singly.
template <bool kBgr, bool kOpaqueX>
void StoreSpan8888(const float* rgba, uint32_t stride, uint32_t count, void* dst, uint64_t maskBits) {
    using F = Format8888<kBgr, false, kOpaqueX>;
    auto* out = static_cast<uint32_t*>(dst);
    const auto mask = static_cast<uint32_t>(maskBits);
    const float* r = rgba;
    const float* g = rgba + stride;
    const float* b = rgba + 2 * stride;
    const float* a = rgba + 3 * stride;
    uint32_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Those two functions are compiled for instructions that the rest of the file does not assume,
    // so they may run only on a processor that has them. The choice rests on TexelVectorBits
    // alone.
    switch (TexelVectorBits()) {
        case 512:
            return StoreSpan8888x16<kBgr, kOpaqueX>(r, g, b, a, count, out, mask);
        case 256:
            i = StoreSpan8888x8<kBgr, kOpaqueX>(r, g, b, a, count, out, mask);
            break;
        default:
            break;
    }
#endif
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    // Captures i by reference, so each call loads the four floats at the loop's current position.
    auto convert = [&](const float* plane) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(plane + i), zero), one);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, scale), half));
    };
    const __m128i keep = _mm_set1_epi32(static_cast<int>(~mask));
    const __m128i take = _mm_set1_epi32(static_cast<int>(mask));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const bool whole = mask == 0xFFFFFFFFu;
    for (; i + 4 <= count; i += 4) {
        const __m128i first = convert(kBgr ? b : r);
        const __m128i third = convert(kBgr ? r : b);
        const __m128i alpha = kOpaqueX ? opaque : _mm_slli_epi32(convert(a), 24);
        __m128i packed = _mm_or_si128(_mm_or_si128(first, _mm_slli_epi32(convert(g), 8)),
                                      _mm_or_si128(_mm_slli_epi32(third, 16), alpha));
        auto* target = reinterpret_cast<__m128i*>(out + i);
        if (!whole)
            packed = _mm_or_si128(_mm_and_si128(_mm_loadu_si128(target), keep), _mm_and_si128(packed, take));
        _mm_storeu_si128(target, packed);
    }
#endif
    // Needs no case for a full mask: ~mask is then 0 and the old texel drops out. Without SSE2 or
    // a wider path this loop does the whole span.
    for (; i < count; ++i) out[i] = (out[i] & ~mask) | (F::Pack(r[i], g[i], b[i], a[i]) & mask);
}

// 32-bit float RGBA: one float per channel, the write mask picks whole channels.
void StoreSpanFloat4(const float* rgba, uint32_t stride, uint32_t count, void* dst, uint64_t maskBits) {
    // Here maskBits holds one bit per channel, as WriteMaskBits returns for this format, not a
    // mask of texel bits. Channels that are masked off are skipped and keep their old floats; the
    // others are stored without clamping.
    auto* out = static_cast<float*>(dst);
    for (uint32_t c = 0; c < 4; ++c) {
        if (!(maskBits & (1u << c)))
            continue;
        for (uint32_t i = 0; i < count; ++i) out[i * 4 + c] = rgba[c * stride + i];
    }
}

}  // namespace

uint32_t FloatToSrgb8(float v) {
    const float x = Saturate(v);
    const auto& t = Srgb().encodeThresholds;
    // Count of thresholds at or below x, by binary search over the 255 sorted values.
    uint32_t low = 0;
    uint32_t count = 255;
    // The result lies within [low, low + count] throughout. Each step leaves an equal half
    // whichever way it goes (255, 127, 63, ... 1, 0), so the search takes eight steps. A value
    // below the first threshold ends at 0, and 1.0 passes all of them and ends at 255.
    while (count > 0) {
        const uint32_t half = count / 2;
        if (t[low + half] <= x) {
            low += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return low;
}

float Srgb8ToFloat(uint32_t code) {
    // Only the low byte counts, so the index stays inside the table for any argument.
    return Srgb().decode[code & 0xFF];
}

uint16_t FloatToHalf(float v) {
    uint32_t bits;
    // memcpy reads the float's bits without breaking the aliasing rules.
    std::memcpy(&bits, &v, 4);
    const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const uint32_t exponentBits = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponentBits == 0xFF)
        return sign | (mantissa ? 0x7E00 : 0x7C00);  // NaN stays NaN, infinity stays
    const int exponent = static_cast<int>(exponentBits) - 127;
    // Rounding toward zero: too large gives the largest finite value, too small gives zero.
    if (exponent > 15)
        return sign | 0x7BFF;
    // A normal half: the exponent bias changes from 127 to 15 and the top 10 of 23 mantissa bits
    // are kept. 1.0 has exponent 0 and gives 15 << 10 = 0x3C00.
    if (exponent >= -14)
        return static_cast<uint16_t>(sign | (exponent + 15) << 10 | mantissa >> 13);
    // A denormal half counts units of 2^-24, so the implied leading 1 is written out and shifted
    // into place. 2^-15 gives 0x800000 >> 14 = 0x200, and 2^-24, the smallest value kept, gives
    // 0x800000 >> 23 = 1.
    if (exponent >= -24)
        return static_cast<uint16_t>(sign | (mantissa | 0x800000) >> (-exponent - 1));
    // Zero, float denormals and everything else below 2^-24 become a zero that keeps its sign.
    return sign;
}

float HalfToFloat(uint16_t h) {
    const uint32_t sign = (h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1F;
    const uint32_t mantissa = h & 0x3FF;
    uint32_t bits;
    if (exponent == 0x1F) {
        // Infinity has mantissa 0 and stays infinity; a NaN keeps its mantissa bits, moved to the
        // top of the wider field.
        bits = sign | 0x7F800000u | mantissa << 13;
    } else if (exponent != 0) {
        // 112 is 127 - 15, the difference of the biases: 0x3C00 has exponent 15, which becomes
        // 127, and the result is 1.0.
        bits = sign | (exponent + 112) << 23 | mantissa << 13;
    } else {
        const float magnitude = mantissa * (1.0f / 16777216.0f);  // denormal: mantissa * 2^-24
        // Negating instead of setting bits also turns 0x8000 into -0.0.
        return sign ? -magnitude : magnitude;
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

namespace {

template <typename F>
bool Encode(const float* rgba, void* texel) {
    const typename F::Texel packed = F::Pack(rgba[0], rgba[1], rgba[2], rgba[3]);
    // Copied as bytes, so the texel pointer needs no particular alignment.
    std::memcpy(texel, &packed, sizeof packed);
    return true;
}

}  // namespace

// Packs one colour with the Pack functions of the span stores, so both agree on a format's layout.
// `texel` needs room for one texel of the format, up to 16 bytes. For an unsupported format it
// returns false and writes nothing.
bool EncodeColor(DXGI_FORMAT format, const float rgba[4], void* texel) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return Encode<Format8888<false, false, false>>(rgba, texel);
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return Encode<Format8888<false, true, false>>(rgba, texel);
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return Encode<Format8888<true, false, false>>(rgba, texel);
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
            return Encode<Format8888<true, true, false>>(rgba, texel);
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return Encode<Format8888<true, false, true>>(rgba, texel);
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            return Encode<Format8888<true, true, true>>(rgba, texel);
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return Encode<Format1010102>(rgba, texel);
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return Encode<FormatHalf4>(rgba, texel);
        case DXGI_FORMAT_R16G16B16A16_UNORM:
            return Encode<FormatUnorm16x4>(rgba, texel);
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            std::memcpy(texel, rgba, 16);
            return true;
        default:
            return false;
    }
}

// The result fits only the span store of the same format. sRGB and X8 variants share a case with
// their linear form because the mask depends on byte order alone: red by itself gives 0x000000FF
// for R8G8B8A8 and 0x00FF0000 for B8G8R8A8. An unsupported format gives 0, a mask that writes
// nothing.
uint64_t WriteMaskBits(DXGI_FORMAT format, uint32_t writeMask) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return Format8888<false, false, false>::Mask(writeMask);
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        case DXGI_FORMAT_B8G8R8X8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            return Format8888<true, false, false>::Mask(writeMask);
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return Format1010102::Mask(writeMask);
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
        case DXGI_FORMAT_R16G16B16A16_UNORM:
            return Mask16x4(writeMask);
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            return writeMask & 0xF;  // whole channels
        default:
            return 0;
    }
}

// Accepts the same formats as EncodeColor and WriteMaskBits, so a new format has to be added to
// all three. The sRGB formats take the scalar StoreSpan because the vector paths do not apply the
// curve. The result is null for an unsupported format and must be checked before it is called.
SpanStoreFn GetSpanStore(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return StoreSpan8888<false, false>;
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return StoreSpan<Format8888<false, true, false>>;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            return StoreSpan8888<true, false>;
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
            return StoreSpan<Format8888<true, true, false>>;
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return StoreSpan8888<true, true>;
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            return StoreSpan<Format8888<true, true, true>>;
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return StoreSpan<Format1010102>;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return StoreSpan<FormatHalf4>;
        case DXGI_FORMAT_R16G16B16A16_UNORM:
            return StoreSpan<FormatUnorm16x4>;
        case DXGI_FORMAT_R32G32B32A32_FLOAT:
            return StoreSpanFloat4;
        default:
            return nullptr;
    }
}

}  // namespace sw
