/*
 * Converts one row of render-target pixels at a time to the byte order of a 32-bit BMP. A single
 * table pairs each supported format with its pixel size and its row converter, and both public
 * functions search it, so a format with a nonzero size also has a converter. Channels wider than 8
 * bits pass through the integer or float helpers on the way. No state is kept between rows.
 */
#include "render/PixelConversion.h"

#include <cmath>
#include <cstring>

namespace {

using RowConverter = void (*)(const uint8_t* source, uint8_t* destination, size_t width);

// Built byte by byte, so the source needs no alignment and the host's byte order does not matter.
uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t LoadLE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Direct3D's float to n-bit UNORM: NaN gives 0, clamp to 0..1, scale by 2^n - 1, add 0.5, truncate.
uint8_t FloatToUnorm8(float value) {
    if (!(value > 0.0f))
        return 0;  // also NaN
    // Takes infinity as well, which keeps the cast below within 0 to 255; there 0.5 becomes 127.5
    // + 0.5 = 128.
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// A 10-bit UNORM value through float to 8 bits: floor(v * 255 / 1023 + 0.5), done in integers. The
// quotient never lands on a half (510v + 1023 is odd), so float rounding could not differ from it.
uint8_t Unorm10ToUnorm8(uint32_t value) {
    // For example 512 gives 262143 / 2046 = 128, and the maximum 1023 gives 522753 / 2046 = 255.
    return static_cast<uint8_t>((value * 510 + 1023) / 2046);
}

float HalfToFloat(uint16_t half) {
    const float sign = (half & 0x8000) ? -1.0f : 1.0f;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    // Zero and subnormals have no implied leading one: the value is mantissa * 2^-24.
    if (exponent == 0)
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    // The implied leading one is the added 1024. 0x3800 has exponent 14 and mantissa 0, so it
    // gives 1024 * 2^-11 = 0.5.
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

void CopyBgra(const uint8_t* source, uint8_t* destination, size_t width) {
    memcpy(destination, source, width * 4);
}

void SwapRedBlue(const uint8_t* source, uint8_t* destination, size_t width) {
    for (size_t i = 0; i < width; ++i, source += 4, destination += 4) {
        destination[0] = source[2];
        destination[1] = source[1];
        destination[2] = source[0];
        destination[3] = source[3];
    }
}

void ConvertR10G10B10A2(const uint8_t* source, uint8_t* destination, size_t width) {
    for (size_t i = 0; i < width; ++i, source += 4, destination += 4) {
        const uint32_t pixel = LoadLE32(source);
        // Red sits in the lowest ten bits and blue in bits 20 to 29, so blue is taken first for
        // the output.
        destination[0] = Unorm10ToUnorm8((pixel >> 20) & 0x3FF);
        destination[1] = Unorm10ToUnorm8((pixel >> 10) & 0x3FF);
        destination[2] = Unorm10ToUnorm8(pixel & 0x3FF);
        destination[3] = static_cast<uint8_t>((pixel >> 30) * 85);  // 2-bit alpha: 0, 85, 170, 255
    }
}

void ConvertR16G16B16A16Float(const uint8_t* source, uint8_t* destination, size_t width) {
    for (size_t i = 0; i < width; ++i, source += 8, destination += 4) {
        // The source holds red, green, blue and alpha as two bytes each, hence offsets 4, 2, 0 and
        // 6.
        destination[0] = FloatToUnorm8(HalfToFloat(LoadLE16(source + 4)));
        destination[1] = FloatToUnorm8(HalfToFloat(LoadLE16(source + 2)));
        destination[2] = FloatToUnorm8(HalfToFloat(LoadLE16(source)));
        destination[3] = FloatToUnorm8(HalfToFloat(LoadLE16(source + 6)));
    }
}

struct FormatEntry {
    DXGI_FORMAT format;
    uint32_t bytesPerPixel;
    RowConverter convert;
};

// The surface formats the display modes map to, and their sRGB twins (same bytes, already encoded).
constexpr FormatEntry kFormats[] = {
    {DXGI_FORMAT_B8G8R8A8_UNORM, 4, CopyBgra},
    {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, CopyBgra},
    {DXGI_FORMAT_B8G8R8X8_UNORM, 4, CopyBgra},
    {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 4, CopyBgra},
    {DXGI_FORMAT_R8G8B8A8_UNORM, 4, SwapRedBlue},
    {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, SwapRedBlue},
    {DXGI_FORMAT_R10G10B10A2_UNORM, 4, ConvertR10G10B10A2},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, 8, ConvertR16G16B16A16Float},
};

const FormatEntry* FindFormat(DXGI_FORMAT format) {
    for (const FormatEntry& entry : kFormats) {
        if (entry.format == format)
            return &entry;
    }
    return nullptr;
}

}  // namespace

uint32_t DumpBytesPerPixel(DXGI_FORMAT format) {
    const FormatEntry* entry = FindFormat(format);
    return entry ? entry->bytesPerPixel : 0;
}

void ConvertRowToBgra(DXGI_FORMAT format, const uint8_t* source, uint8_t* destination, size_t width) {
    const FormatEntry* entry = FindFormat(format);
    // An unknown format leaves the destination untouched and reports nothing; callers check
    // DumpBytesPerPixel for 0 beforehand.
    if (entry)
        entry->convert(source, destination, width);
}
