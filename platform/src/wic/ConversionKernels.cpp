/*
 * Converts one row of pixels at a time with integer arithmetic, for a fixed set of source and
 * destination format pairs. FindRowKernel looks a pair up in the kKernels table and returns a
 * plain function pointer, which the caller then runs once per row. The kernels keep no state
 * between rows and check no sizes, so the caller must supply a source row and a destination row
 * that hold `count` pixels. Their shared signature carries a palette that only the indexed kernels
 * read. The 8-bit colour kernels run a vector loop first where the processor has it, then finish
 * the row pixel by pixel.
 */
#include "wic/ConversionKernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw::wic {
namespace {

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per byte shuffle (a 6000 x 4000 photo is 24 million of them); whole 16-byte loads only
// where the row has them.
template <int kB, int kG, int kR, int kStep, bool kHasAlpha>
__attribute__((target("ssse3"))) UINT ToRgba8Shuffled(const BYTE* s, BYTE* d, UINT count) {
    // Each control byte names the source byte that lands in that output position. For 24bpp BGR
    // (step 3), pixel 1 gets 5, 4, 3: its red, green and blue. An index with the top bit set,
    // 0x80, makes the shuffle write zero, which leaves alpha free for the OR below.
    alignas(16) BYTE control[16];
    for (int p = 0; p < 4; ++p) {
        control[4 * p] = BYTE(p * kStep + kR);
        control[4 * p + 1] = BYTE(p * kStep + kG);
        control[4 * p + 2] = BYTE(p * kStep + kB);
        control[4 * p + 3] = kHasAlpha ? BYTE(p * kStep + 3) : 0x80;
    }
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(control));
    // On this little-endian target the top byte of each 32-bit lane is alpha, so the mask sets it
    // to 255. Formats with their own alpha get a zero mask and pass through unchanged.
    const __m128i opaque = _mm_set1_epi32(kHasAlpha ? 0 : static_cast<int>(0xFF000000u));
    UINT i = 0;
    // A load always takes 16 bytes, though four 3-byte pixels use only 12, so the test counts
    // bytes and not pixels. Six BGR pixels are 18 bytes: one pass runs at i = 0, the next would
    // need 28, and the last two pixels are left to the caller. Five pixels are 15 bytes and get no
    // pass at all.
    for (; size_t(i) * kStep + 16 <= size_t(count) * kStep; i += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(i) * kStep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(i) * 4),
                         _mm_or_si128(_mm_shuffle_epi8(in, shuffle), opaque));
    }
    // The number of pixels already written, a multiple of four, from which ToRgba8 carries on.
    return i;
}
#endif

template <int kB, int kG, int kR, int kStep, bool kHasAlpha>
void ToRgba8(const BYTE* s, BYTE* d, UINT count, const WICColor*, UINT) {
    UINT i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked once per template instance, on its first row, and the answer is kept
    // for later rows.
    static const bool kShuffles = __builtin_cpu_supports("ssse3");
    if (kShuffles)
        i = ToRgba8Shuffled<kB, kG, kR, kStep, kHasAlpha>(s, d, count);
#endif
    s += size_t(i) * kStep;
    d += size_t(i) * 4;
    // Handles the pixels the vector loop left over, or the whole row when it did not run. It must
    // give the same bytes as the shuffle, or the end of a row would differ from its start.
    for (; i < count; ++i, s += kStep, d += 4) {
        d[0] = s[kR], d[1] = s[kG], d[2] = s[kB];
        d[3] = kHasAlpha ? s[3] : 255;
    }
}

void Gray8ToRgba8(const BYTE* s, BYTE* d, UINT count, const WICColor*, UINT) {
    for (UINT i = 0; i < count; ++i, d += 4) d[0] = d[1] = d[2] = s[i], d[3] = 255;
}

template <int kBits>
void IndexedToRgba8(const BYTE* s, BYTE* d, UINT count, const WICColor* palette, UINT paletteSize) {
    for (UINT x = 0; x < count; ++x, d += 4) {
        // Pixels are packed from the high bits of each byte down. With 4 bits, pixel 3 starts at
        // bit 12: byte 1, shift 8 - 4 - 4 = 0, so the low half. With 8 bits the shift is 0 and the
        // mask keeps the whole byte.
        const UINT bit = x * kBits;
        const UINT index = (s[bit >> 3] >> (8 - kBits - (bit & 7))) & ((1u << kBits) - 1);
        // An index past the end of the palette becomes opaque black instead of reading outside the
        // array. A WICColor is 0xAARRGGBB, hence the shifts that take red from bits 16 to 23.
        const WICColor c = index < paletteSize ? palette[index] : 0xFF000000u;
        d[0] = BYTE(c >> 16), d[1] = BYTE(c >> 8), d[2] = BYTE(c), d[3] = BYTE(c >> 24);
    }
}

template <int kBits>
void SubByteGrayToGray8(const BYTE* s, BYTE* d, UINT count, const WICColor*, UINT) {
    // The division is exact for 1, 2 and 4 bits (255, 85 and 17), so the largest value maps to 255
    // and the steps are even: a 2-bit 2 becomes 170.
    constexpr UINT kScale = 255 / ((1u << kBits) - 1);
    for (UINT x = 0; x < count; ++x) {
        const UINT bit = x * kBits;
        d[x] = BYTE(((s[bit >> 3] >> (8 - kBits - (bit & 7))) & ((1u << kBits) - 1)) * kScale);
    }
}

// The colour arguments are 16-bit word positions within a pixel, listed red first, whereas ToRgba8
// lists blue first. Words are moved with memcpy because rows need not be 2-byte aligned. Alpha is
// read from word 3, so kHasAlpha goes only with kWords = 4.
template <int kR, int kG, int kB, int kWords, bool kHasAlpha>
void ToRgba16(const BYTE* s, BYTE* d, UINT count, const WICColor*, UINT) {
    for (UINT i = 0; i < count; ++i, s += kWords * 2, d += 8) {
        std::memcpy(d, s + kR * 2, 2);
        std::memcpy(d + 2, s + kG * 2, 2);
        std::memcpy(d + 4, s + kB * 2, 2);
        if (kHasAlpha)
            std::memcpy(d + 6, s + 6, 2);
        else
            d[6] = d[7] = 0xFF;
    }
}

void Bgr555ToBgra5551(const BYTE* s, BYTE* d, UINT count, const WICColor*, UINT) {
    for (UINT i = 0; i < count; ++i) {
        d[2 * i] = s[2 * i];
        // The second byte holds the high half of the little-endian pixel. Its top bit is unused in
        // 555 and is alpha in 5551, so setting it makes the pixel opaque.
        d[2 * i + 1] = BYTE(s[2 * i + 1] | 0x80);
    }
}

void Bgr101010ToRgba1010102(const BYTE* s, BYTE* d, UINT count, const WICColor*, UINT) {
    for (UINT i = 0; i < count; ++i, s += 4, d += 4) {
        uint32_t w;
        std::memcpy(&w, s, 4);
        const uint32_t b = w & 0x3FF, g = (w >> 10) & 0x3FF, r = (w >> 20) & 0x3FF;
        // Red and blue trade places and the two alpha bits are set to 3, fully opaque. Pure blue,
        // 0x000003FF, becomes 0xFFF00000.
        w = r | g << 10 | b << 20 | 3u << 30;
        std::memcpy(d, &w, 4);
    }
}

struct KernelEntry {
    const GUID* source;
    const GUID* destination;
    RowKernel kernel;
};

const KernelEntry kKernels[] = {
    {&GUID_WICPixelFormat24bppBGR, &GUID_WICPixelFormat32bppRGBA, &ToRgba8<0, 1, 2, 3, false>},
    {&GUID_WICPixelFormat24bppRGB, &GUID_WICPixelFormat32bppRGBA, &ToRgba8<2, 1, 0, 3, false>},
    {&GUID_WICPixelFormat32bppBGRA, &GUID_WICPixelFormat32bppRGBA, &ToRgba8<0, 1, 2, 4, true>},
    {&GUID_WICPixelFormat32bppBGR, &GUID_WICPixelFormat32bppRGBA, &ToRgba8<0, 1, 2, 4, false>},
    {&GUID_WICPixelFormat32bppRGB, &GUID_WICPixelFormat32bppRGBA, &ToRgba8<2, 1, 0, 4, false>},
    {&GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat32bppRGBA, &Gray8ToRgba8},
    {&GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat32bppRGBA, &IndexedToRgba8<1>},
    {&GUID_WICPixelFormat2bppIndexed, &GUID_WICPixelFormat32bppRGBA, &IndexedToRgba8<2>},
    {&GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat32bppRGBA, &IndexedToRgba8<4>},
    {&GUID_WICPixelFormat8bppIndexed, &GUID_WICPixelFormat32bppRGBA, &IndexedToRgba8<8>},
    {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormat8bppGray, &SubByteGrayToGray8<1>},
    {&GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat8bppGray, &SubByteGrayToGray8<2>},
    {&GUID_WICPixelFormat4bppGray, &GUID_WICPixelFormat8bppGray, &SubByteGrayToGray8<4>},
    {&GUID_WICPixelFormat48bppRGB, &GUID_WICPixelFormat64bppRGBA, &ToRgba16<0, 1, 2, 3, false>},
    {&GUID_WICPixelFormat48bppBGR, &GUID_WICPixelFormat64bppRGBA, &ToRgba16<2, 1, 0, 3, false>},
    {&GUID_WICPixelFormat64bppBGRA, &GUID_WICPixelFormat64bppRGBA, &ToRgba16<2, 1, 0, 4, true>},
    {&GUID_WICPixelFormat64bppRGB, &GUID_WICPixelFormat64bppRGBA, &ToRgba16<0, 1, 2, 4, false>},
    {&GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat16bppBGRA5551, &Bgr555ToBgra5551},
    {&GUID_WICPixelFormat32bppBGR101010, &GUID_WICPixelFormat32bppRGBA1010102, &Bgr101010ToRgba1010102},
};

}  // namespace

RowKernel FindRowKernel(const GUID& source, const GUID& destination) {
    // Formats are compared by GUID value, not by pointer, and the first matching entry wins. A new
    // pair needs only a new table row, with template arguments in the order its kernel expects.
    for (const KernelEntry& entry : kKernels) {
        if (*entry.source == source && *entry.destination == destination)
            return entry.kernel;
    }
    return nullptr;
}

}  // namespace sw::wic
