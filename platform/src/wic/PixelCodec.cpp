// Formats are described by their samples (type, count and which colour each one carries) and the
// codec functions are instantiated from that description; packed, indexed, CMYK and shared-exponent
// formats have functions of their own. Assumptions where the imaging component's arithmetic is not
// documented: a missing alpha reads as opaque, grey levels expand evenly (x255, x85, x17),
// premultiplied colours are divided by alpha (0 where alpha is 0), CMYK becomes RGB as
// (1 - C)(1 - K), and fixed-point formats are s2.13 (16-bit) or s7.24 (32-bit).
#include "wic/PixelCodec.h"

#include "wic/HalfFloat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sw::wic {
namespace {

// --- samples ---------------------------------------------------------------------------------------

float ClampUnit(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN lands on 0
}

// Goes through memcpy because nothing here requires a row pointer to be aligned for T, and casting
// the pointer would break the alignment and aliasing rules. The value is taken in the machine's
// own byte order.
template <typename T>
T Load(const BYTE* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void Store(BYTE* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// A sample type supplies kBytes, Read and Write, which is all that Layout and UnpackCmyk ask of
// it. Write rounds to the nearest code: 0.5 gives 0.5 * 255 + 0.5 = 128. The clamp comes first, so
// the largest product is 255.5, which truncates to 255 and fits the byte.
struct UNorm8 {
    static constexpr UINT kBytes = 1;
    static float Read(const BYTE* p) { return *p * (1.0f / 255.0f); }
    static void Write(BYTE* p, float v) { *p = static_cast<BYTE>(ClampUnit(v) * 255.0f + 0.5f); }
};
// Same scheme as UNorm8 over 0..65535: 0.5 becomes 32767.5 + 0.5 = 32768.
struct UNorm16 {
    static constexpr UINT kBytes = 2;
    static float Read(const BYTE* p) { return Load<uint16_t>(p) * (1.0f / 65535.0f); }
    static void Write(BYTE* p, float v) {
        Store<uint16_t>(p, static_cast<uint16_t>(ClampUnit(v) * 65535.0f + 0.5f));
    }
};
// There is no clamp to 0..1 here, so values outside that range go to FloatToHalf as they are.
struct Half {
    static constexpr UINT kBytes = 2;
    static float Read(const BYTE* p) { return HalfToFloat(Load<uint16_t>(p)); }
    static void Write(BYTE* p, float v) { Store<uint16_t>(p, FloatToHalf(v)); }
};
// Values pass through unchanged, including negatives, values above 1 and NaN.
struct Float {
    static constexpr UINT kBytes = 4;
    static float Read(const BYTE* p) { return Load<float>(p); }
    static void Write(BYTE* p, float v) { Store<float>(p, v); }
};
// Signed fixed point: the stored integer is the value times 2^kFractionBits. With 13 bits 1.0 is
// stored as 8192 and an int16_t spans -4 to just under 4; with 24 bits an int32_t spans -128 to
// just under 128.
template <typename T, int kFractionBits>
struct FixedPoint {
    static constexpr UINT kBytes = sizeof(T);
    // Kept as double because a float has too few significant bits to hold every int32_t code
    // exactly.
    static constexpr double kScale = double(1u << kFractionBits);
    static float Read(const BYTE* p) { return static_cast<float>(Load<T>(p) / kScale); }
    static void Write(BYTE* p, float v) {
        double scaled = std::nearbyint(double(v) * kScale);
        // Only NaN differs from itself. It has to become 0 before the clamp, which would let it
        // through to an integer cast that has no defined result for it.
        if (!(scaled == scaled))
            scaled = 0;
        // Saturates instead of wrapping: 5.0 in s2.13 scales to 40960 and is stored as 32767. The
        // limits are compared as doubles, since the int32_t maximum would round up to 2^31 as a
        // float and overflow the cast.
        scaled =
            std::clamp(scaled, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
        Store<T>(p, static_cast<T>(scaled));
    }
};
using Fixed16 = FixedPoint<int16_t, 13>;
using Fixed32 = FixedPoint<int32_t, 24>;

// --- channel layouts ---------------------------------------------------------------------------------

// What each stored sample carries.
enum Role { R = 0, G = 1, B = 2, A = 3, X = 4, Y = 5 };

// Codec for pixels made of equally sized samples, with kRoles listing them in memory order.
// Layout<UNorm8, false, B, G, R, X> is thus four bytes per pixel, blue first, with the last one as
// padding.
template <typename S, bool kPremultiplied, int... kRoles>
struct Layout {
    static constexpr int kRolesList[] = {kRoles...};
    static constexpr UINT kCount = sizeof...(kRoles);
    static constexpr UINT kPixelBytes = kCount * S::kBytes;

    // The unnamed palette parameters are there so that the function fits UnpackRowFn; these
    // layouts have no palette.
    static void Unpack(const BYTE* src, UINT count, const WICColor*, UINT, float* out) {
        for (UINT i = 0; i < count; ++i, src += kPixelBytes, out += 4) {
            // Starts from opaque black and overwrites what the format stores. A layout with A
            // alone therefore reads as black with the stored alpha.
            float px[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (UINT c = 0; c < kCount; ++c) {
                const float v = S::Read(src + c * S::kBytes);
                switch (kRolesList[c]) {
                    case Y:
                        px[0] = px[1] = px[2] = v;
                        break;
                    // Padding is skipped, so whatever bytes the source holds there have no effect
                    // on the result.
                    case X:
                        break;
                    default:
                        // The role doubles as the index into px, which holds only while R, G, B
                        // and A keep the values 0 to 3.
                        px[kRolesList[c]] = v;
                        break;
                }
            }
            // Has to wait until every sample is read, because alpha comes last in these layouts. A
            // stored colour of 64 with alpha 128 gives (64/255) / (128/255) = 0.5. A colour larger
            // than its alpha comes out above 1 and is not clamped here.
            if (kPremultiplied) {
                const float a = px[3];
                for (int c = 0; c < 3; ++c) px[c] = a != 0.0f ? px[c] / a : 0.0f;
            }
            std::memcpy(out, px, sizeof px);
        }
    }

    // Reverse of Unpack: takes straight-alpha floats and leaves range handling to S::Write, so
    // integer samples saturate while Float keeps what it is given.
    static void Pack(const float* in, UINT count, BYTE* dst) {
        for (UINT i = 0; i < count; ++i, in += 4, dst += kPixelBytes) {
            const float a = in[3];
            for (UINT c = 0; c < kCount; ++c) {
                float v;
                switch (kRolesList[c]) {
                    case Y:
                        // Rec. 709 luma weights. They add up to 1, so white stays at full level.
                        // Alpha plays no part: a transparent white pixel still packs as white.
                        v = 0.2126f * in[0] + 0.7152f * in[1] + 0.0722f * in[2];
                        break;
                    case X:
                        // Padding is written at full intensity, for example 0xFF in UNorm8 or 8192
                        // in Fixed16, so the output bytes do not depend on earlier buffer
                        // contents.
                        v = 1.0f;
                        break;
                    case A:
                        v = a;
                        break;
                    default:
                        // Colours are scaled by alpha before they are quantised. At alpha 0 they
                        // are stored as 0, so the colour of a fully transparent pixel does not
                        // survive a round trip through a premultiplied format.
                        v = kPremultiplied ? in[kRolesList[c]] * a : in[kRolesList[c]];
                        break;
                }
                S::Write(dst + c * S::kBytes, v);
            }
        }
    }
};

// Accepts any type with static Unpack and Pack of the right signatures, which is how PackedLayout,
// SubByteGray and Rgbe share the table with Layout.
template <typename L>
constexpr PixelCodec CodecOf() {
    return {&L::Unpack, &L::Pack};
}

// --- packed formats ------------------------------------------------------------------------------------

// Bit fields of one 16- or 32-bit word; a width of 0 means the colour is absent.
template <typename Word, int kShiftR, int kBitsR, int kShiftG, int kBitsG, int kShiftB, int kBitsB,
          int kShiftA, int kBitsA>
struct PackedLayout {
    // Isolates the field and divides by its largest code, so a full field reads as exactly 1.0: a
    // 5-bit 16 gives 16/31, about 0.516. A width of 0 would divide by zero, hence the test on
    // kBitsA in Unpack.
    static float Field(Word w, int shift, int bits) {
        return float((w >> shift) & ((1u << bits) - 1)) / float((1u << bits) - 1);
    }
    // The clamp keeps a value inside its own field; without it an input above 1 would spill into
    // the neighbouring colour. For 1.0 in 5 bits at shift 10, 31.5 truncates to 31 and lands as
    // 0x7C00.
    static Word Put(float v, int shift, int bits) {
        const float max = float((1u << bits) - 1);
        return static_cast<Word>(static_cast<Word>(ClampUnit(v) * max + 0.5f) << shift);
    }
    static void Unpack(const BYTE* src, UINT count, const WICColor*, UINT, float* out) {
        for (UINT i = 0; i < count; ++i, src += sizeof(Word), out += 4) {
            const Word w = Load<Word>(src);
            out[0] = Field(w, kShiftR, kBitsR);
            out[1] = Field(w, kShiftG, kBitsG);
            out[2] = Field(w, kShiftB, kBitsB);
            out[3] = kBitsA ? Field(w, kShiftA, kBitsA) : 1.0f;
        }
    }
    static void Pack(const float* in, UINT count, BYTE* dst) {
        for (UINT i = 0; i < count; ++i, in += 4, dst += sizeof(Word)) {
            Word w = Put(in[0], kShiftR, kBitsR) | Put(in[1], kShiftG, kBitsG) | Put(in[2], kShiftB, kBitsB);
            // Without an alpha field the spare top bits stay 0, such as bit 15 of BGR555.
            if (kBitsA)
                w |= Put(in[3], kShiftA, kBitsA);
            Store<Word>(dst, w);
        }
    }
};
using BGR555 = PackedLayout<uint16_t, 10, 5, 5, 5, 0, 5, 0, 0>;
using BGR565 = PackedLayout<uint16_t, 11, 5, 5, 6, 0, 5, 0, 0>;
using BGRA5551 = PackedLayout<uint16_t, 10, 5, 5, 5, 0, 5, 15, 1>;
using BGR101010 = PackedLayout<uint32_t, 20, 10, 10, 10, 0, 10, 0, 0>;
using RGBA1010102 = PackedLayout<uint32_t, 0, 10, 10, 10, 20, 10, 30, 2>;

// 10:10:10 with an XR bias (value = (code - 384) / 510) and a 2-bit alpha.
struct RGBA1010102XR {
    static void Unpack(const BYTE* src, UINT count, const WICColor*, UINT, float* out) {
        for (UINT i = 0; i < count; ++i, src += 4, out += 4) {
            const uint32_t w = Load<uint32_t>(src);
            // Red sits in the lowest ten bits. Code 384 reads as 0.0 and 894 as 1.0, while the
            // ends of the range reach about -0.753 and 1.253, so results may lie outside 0..1.
            for (int c = 0; c < 3; ++c) out[c] = (float((w >> (10 * c)) & 0x3FF) - 384.0f) / 510.0f;
            // The shift leaves just the two alpha bits, so no mask is needed; the levels are 0,
            // 1/3, 2/3 and 1.
            out[3] = float(w >> 30) / 3.0f;
        }
    }
    static void Pack(const float* in, UINT count, BYTE* dst) {
        for (UINT i = 0; i < count; ++i, in += 4, dst += 4) {
            uint32_t w = 0;
            for (int c = 0; c < 3; ++c) {
                float code = in[c] * 510.0f + 384.0f;
                // Limits the biased code, not the colour, so that negative and above-1 values the
                // format can express are kept. Stopping at 1023 also keeps the rounded code within
                // ten bits, and NaN falls to code 0.
                code = code > 0.0f ? (code < 1023.0f ? code : 1023.0f) : 0.0f;
                w |= static_cast<uint32_t>(code + 0.5f) << (10 * c);
            }
            w |= static_cast<uint32_t>(ClampUnit(in[3]) * 3.0f + 0.5f) << 30;
            Store<uint32_t>(dst, w);
        }
    }
};

// --- indexed and sub-byte grey ----------------------------------------------------------------------------

template <int kBits>
UINT PackedSample(const BYTE* row, UINT x) {
    // Samples run from the most significant bit down. For 2-bit samples x = 5 starts at bit 10,
    // which is byte 1 with a shift of 8 - 2 - 2 = 4. This relies on kBits dividing 8, so that no
    // sample straddles two bytes.
    const UINT bit = x * kBits;
    return (row[bit >> 3] >> (8 - kBits - (bit & 7))) & ((1u << kBits) - 1);
}

// Alpha is taken from the palette entry, so an indexed row can yield transparent pixels. With a
// paletteSize of 0 no index passes the bounds test and the palette pointer is not read.
template <int kBits>
void UnpackIndexed(const BYTE* src, UINT count, const WICColor* palette, UINT paletteSize, float* out) {
    for (UINT x = 0; x < count; ++x, out += 4) {
        const UINT index = PackedSample<kBits>(src, x);
        // An index past the palette reads as opaque black.
        const WICColor c = index < paletteSize ? palette[index] : 0xFF000000u;
        out[0] = float((c >> 16) & 0xFF) / 255.0f;
        out[1] = float((c >> 8) & 0xFF) / 255.0f;
        out[2] = float(c & 0xFF) / 255.0f;
        out[3] = float(c >> 24) / 255.0f;
    }
}

// Grey samples smaller than a byte, spread evenly over 0..1 by dividing by the largest code: two
// bits give 0, 1/3, 2/3 and 1.
template <int kBits>
struct SubByteGray {
    static constexpr float kMax = float((1 << kBits) - 1);
    static void Unpack(const BYTE* src, UINT count, const WICColor*, UINT, float* out) {
        for (UINT x = 0; x < count; ++x, out += 4) {
            out[0] = out[1] = out[2] = float(PackedSample<kBits>(src, x)) / kMax;
            out[3] = 1.0f;
        }
    }
    static void Pack(const float* in, UINT count, BYTE* dst) {
        // The row must be cleared first because the samples are ORed in below. Ten 2-bit pixels
        // take (20 + 7) / 8 = 3 bytes, and the unused bits of the last byte stay 0. The size_t
        // cast keeps the bit count from being computed in 32 bits on 64-bit targets.
        std::memset(dst, 0, (size_t(count) * kBits + 7) / 8);
        for (UINT x = 0; x < count; ++x, in += 4) {
            // Same weights as the Y case of Layout::Pack; changing one without the other would
            // make grey levels differ between bit depths.
            const float y = 0.2126f * in[0] + 0.7152f * in[1] + 0.0722f * in[2];
            // With one bit this is a plain threshold: a grey of 0.5 or more becomes 1, and nothing
            // is dithered.
            const UINT v = static_cast<UINT>(ClampUnit(y) * kMax + 0.5f);
            const UINT bit = x * kBits;
            // Uses the same bit position and shift as PackedSample, so what is written here reads
            // back from the same place.
            dst[bit >> 3] |= static_cast<BYTE>(v << (8 - kBits - (bit & 7)));
        }
    }
};

// --- CMYK and shared exponent ------------------------------------------------------------------------------

template <typename S, bool kAlpha>
void UnpackCmyk(const BYTE* src, UINT count, const WICColor*, UINT, float* out) {
    // Samples are stored in the order C, M, Y, K and then alpha if present, so a 16-bit pixel with
    // alpha takes 5 * 2 = 10 bytes.
    constexpr UINT kPixelBytes = (kAlpha ? 5 : 4) * S::kBytes;
    for (UINT i = 0; i < count; ++i, src += kPixelBytes, out += 4) {
        // Holds 1 - K, which scales all three colours. C = 0.2 with K = 0.5 gives a red of 0.8 *
        // 0.5 = 0.4; M and Y yield green and blue in the same way.
        const float k = 1.0f - S::Read(src + 3 * S::kBytes);
        for (int c = 0; c < 3; ++c) out[c] = (1.0f - S::Read(src + c * S::kBytes)) * k;
        out[3] = kAlpha ? S::Read(src + 4 * S::kBytes) : 1.0f;
    }
}

// Three mantissa bytes share the exponent in the fourth. There is no room for alpha or for a sign,
// so Pack drops the one and raises negative colours to 0.
struct Rgbe {
    static void Unpack(const BYTE* src, UINT count, const WICColor*, UINT, float* out) {
        for (UINT i = 0; i < count; ++i, src += 4, out += 4) {
            // Removes the exponent bias of 128 and a further 8 because the mantissa bytes count in
            // 256ths. Bytes 128, 64, 0, 129 have scale 2^-7 and read as 1.0, 0.5, 0.0. An exponent
            // byte of 0 means black whatever the mantissas hold.
            const float scale = src[3] ? std::ldexp(1.0f, int(src[3]) - (128 + 8)) : 0.0f;
            for (int c = 0; c < 3; ++c) out[c] = src[c] * scale;
            out[3] = 1.0f;
        }
    }
    static void Pack(const float* in, UINT count, BYTE* dst) {
        for (UINT i = 0; i < count; ++i, in += 4, dst += 4) {
            const float top = std::max({in[0], in[1], in[2]});
            // Written as a negated comparison so that a NaN maximum also ends up here, along with
            // black, tiny and wholly negative pixels. All four bytes become 0, which Unpack reads
            // as black.
            if (!(top >= 1e-32f)) {
                std::memset(dst, 0, 4);
                continue;
            }
            int exponent;
            // frexp returns a mantissa from 0.5 up to but not including 1, so the brightest
            // channel uses the byte's upper half, 128 to 255. For a top of 1.0 it gives 0.5 and
            // exponent 1, hence a scale of 128 and a stored exponent of 129.
            const float mantissa = std::frexp(top, &exponent);
            const float scale = mantissa * 256.0f / top;
            // Truncates instead of rounding; since the mantissa is below 1, the brightest channel
            // stays under 256.
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<BYTE>(std::max(0.0f, in[c]) * scale);
            dst[3] = static_cast<BYTE>(std::clamp(exponent + 128, 0, 255));
        }
    }
};

// The codec is held by value, so FindPixelCodec can hand out a pointer into the table itself.
struct CodecEntry {
    const GUID* format;
    PixelCodec codec;
};

// Indexed and CMYK rows have a null pack, so they can be sources but not destinations. The
// template arguments must follow the byte order of the named format, as swapping two roles would
// still compile and merely exchange colours.
const CodecEntry kCodecs[] = {
    {&GUID_WICPixelFormat1bppIndexed, {&UnpackIndexed<1>, nullptr}},
    {&GUID_WICPixelFormat2bppIndexed, {&UnpackIndexed<2>, nullptr}},
    {&GUID_WICPixelFormat4bppIndexed, {&UnpackIndexed<4>, nullptr}},
    {&GUID_WICPixelFormat8bppIndexed, {&UnpackIndexed<8>, nullptr}},
    {&GUID_WICPixelFormatBlackWhite, CodecOf<SubByteGray<1>>()},
    {&GUID_WICPixelFormat2bppGray, CodecOf<SubByteGray<2>>()},
    {&GUID_WICPixelFormat4bppGray, CodecOf<SubByteGray<4>>()},
    {&GUID_WICPixelFormat8bppGray, CodecOf<Layout<UNorm8, false, Y>>()},
    {&GUID_WICPixelFormat8bppAlpha, CodecOf<Layout<UNorm8, false, A>>()},
    {&GUID_WICPixelFormat16bppGray, CodecOf<Layout<UNorm16, false, Y>>()},
    {&GUID_WICPixelFormat16bppGrayHalf, CodecOf<Layout<Half, false, Y>>()},
    {&GUID_WICPixelFormat16bppGrayFixedPoint, CodecOf<Layout<Fixed16, false, Y>>()},
    {&GUID_WICPixelFormat32bppGrayFloat, CodecOf<Layout<Float, false, Y>>()},
    {&GUID_WICPixelFormat32bppGrayFixedPoint, CodecOf<Layout<Fixed32, false, Y>>()},
    {&GUID_WICPixelFormat16bppBGR555, CodecOf<BGR555>()},
    {&GUID_WICPixelFormat16bppBGR565, CodecOf<BGR565>()},
    {&GUID_WICPixelFormat16bppBGRA5551, CodecOf<BGRA5551>()},
    {&GUID_WICPixelFormat32bppBGR101010, CodecOf<BGR101010>()},
    {&GUID_WICPixelFormat32bppRGBA1010102, CodecOf<RGBA1010102>()},
    {&GUID_WICPixelFormat32bppRGBA1010102XR, CodecOf<RGBA1010102XR>()},
    {&GUID_WICPixelFormat24bppBGR, CodecOf<Layout<UNorm8, false, B, G, R>>()},
    {&GUID_WICPixelFormat24bppRGB, CodecOf<Layout<UNorm8, false, R, G, B>>()},
    {&GUID_WICPixelFormat32bppBGR, CodecOf<Layout<UNorm8, false, B, G, R, X>>()},
    {&GUID_WICPixelFormat32bppRGB, CodecOf<Layout<UNorm8, false, R, G, B, X>>()},
    {&GUID_WICPixelFormat32bppBGRA, CodecOf<Layout<UNorm8, false, B, G, R, A>>()},
    {&GUID_WICPixelFormat32bppRGBA, CodecOf<Layout<UNorm8, false, R, G, B, A>>()},
    {&GUID_WICPixelFormat32bppPBGRA, CodecOf<Layout<UNorm8, true, B, G, R, A>>()},
    {&GUID_WICPixelFormat32bppPRGBA, CodecOf<Layout<UNorm8, true, R, G, B, A>>()},
    {&GUID_WICPixelFormat48bppRGB, CodecOf<Layout<UNorm16, false, R, G, B>>()},
    {&GUID_WICPixelFormat48bppBGR, CodecOf<Layout<UNorm16, false, B, G, R>>()},
    {&GUID_WICPixelFormat64bppRGB, CodecOf<Layout<UNorm16, false, R, G, B, X>>()},
    {&GUID_WICPixelFormat64bppRGBA, CodecOf<Layout<UNorm16, false, R, G, B, A>>()},
    {&GUID_WICPixelFormat64bppBGRA, CodecOf<Layout<UNorm16, false, B, G, R, A>>()},
    {&GUID_WICPixelFormat64bppPRGBA, CodecOf<Layout<UNorm16, true, R, G, B, A>>()},
    {&GUID_WICPixelFormat64bppPBGRA, CodecOf<Layout<UNorm16, true, B, G, R, A>>()},
    {&GUID_WICPixelFormat48bppRGBFixedPoint, CodecOf<Layout<Fixed16, false, R, G, B>>()},
    {&GUID_WICPixelFormat48bppBGRFixedPoint, CodecOf<Layout<Fixed16, false, B, G, R>>()},
    {&GUID_WICPixelFormat64bppRGBFixedPoint, CodecOf<Layout<Fixed16, false, R, G, B, X>>()},
    {&GUID_WICPixelFormat64bppRGBAFixedPoint, CodecOf<Layout<Fixed16, false, R, G, B, A>>()},
    {&GUID_WICPixelFormat64bppBGRAFixedPoint, CodecOf<Layout<Fixed16, false, B, G, R, A>>()},
    {&GUID_WICPixelFormat48bppRGBHalf, CodecOf<Layout<Half, false, R, G, B>>()},
    {&GUID_WICPixelFormat64bppRGBHalf, CodecOf<Layout<Half, false, R, G, B, X>>()},
    {&GUID_WICPixelFormat64bppRGBAHalf, CodecOf<Layout<Half, false, R, G, B, A>>()},
    {&GUID_WICPixelFormat64bppPRGBAHalf, CodecOf<Layout<Half, true, R, G, B, A>>()},
    {&GUID_WICPixelFormat96bppRGBFloat, CodecOf<Layout<Float, false, R, G, B>>()},
    {&GUID_WICPixelFormat128bppRGBFloat, CodecOf<Layout<Float, false, R, G, B, X>>()},
    {&GUID_WICPixelFormat128bppRGBAFloat, CodecOf<Layout<Float, false, R, G, B, A>>()},
    {&GUID_WICPixelFormat128bppPRGBAFloat, CodecOf<Layout<Float, true, R, G, B, A>>()},
    {&GUID_WICPixelFormat96bppRGBFixedPoint, CodecOf<Layout<Fixed32, false, R, G, B>>()},
    {&GUID_WICPixelFormat128bppRGBFixedPoint, CodecOf<Layout<Fixed32, false, R, G, B, X>>()},
    {&GUID_WICPixelFormat128bppRGBAFixedPoint, CodecOf<Layout<Fixed32, false, R, G, B, A>>()},
    {&GUID_WICPixelFormat32bppRGBE, CodecOf<Rgbe>()},
    {&GUID_WICPixelFormat32bppCMYK, {&UnpackCmyk<UNorm8, false>, nullptr}},
    {&GUID_WICPixelFormat64bppCMYK, {&UnpackCmyk<UNorm16, false>, nullptr}},
    {&GUID_WICPixelFormat40bppCMYKAlpha, {&UnpackCmyk<UNorm8, true>, nullptr}},
    {&GUID_WICPixelFormat80bppCMYKAlpha, {&UnpackCmyk<UNorm16, true>, nullptr}},
};

}  // namespace

// Linear search whose result points into a static table, so it stays valid and must not be freed.
// Test pack for null before converting to the format.
const PixelCodec* FindPixelCodec(const GUID& format) {
    for (const CodecEntry& entry : kCodecs) {
        // Compares GUID values, not addresses, so a caller's own copy of a format GUID matches
        // too.
        if (*entry.format == format)
            return &entry.codec;
    }
    return nullptr;
}

}  // namespace sw::wic
