/*
 * Holds the fixed description of each known pixel format and answers lookups on it.
 * FindPixelFormat searches the table by GUID, and RowBytes builds on it to turn a width into a row
 * size. IndexedFormat goes the other way for palette formats, from a bit depth to a GUID, without
 * consulting the table. Everything is constant data, so the pointers handed out stay valid and are
 * not owned by the caller.
 */
#include "wic/PixelFormatTable.h"

namespace sw::wic {
namespace {

// Short names that keep each table row on one line.
constexpr auto kIndexed = WICPixelFormatNumericRepresentationIndexed;
constexpr auto kUInt = WICPixelFormatNumericRepresentationUnsignedInteger;
constexpr auto kFixed = WICPixelFormatNumericRepresentationFixed;
// Covers the 16-bit half formats and RGBE as well as 32-bit floats.
constexpr auto kFloat = WICPixelFormatNumericRepresentationFloat;

// Columns follow PixelFormatDesc: GUID, name, bits per pixel, channels, numeric kind,
// transparency. Padding is not counted as a channel, so 32bppBGR has 3 although it fills 32 bits,
// while the shared exponent of 32bppRGBE does count and makes 4. Indexed formats have one channel,
// the index, and are marked transparent because palette colours carry alpha. RowBytes depends on
// the bits column, so a wrong number there gives wrong row sizes.
const PixelFormatDesc kFormats[] = {
    {&GUID_WICPixelFormat1bppIndexed, L"1bppIndexed", 1, 1, kIndexed, true},
    {&GUID_WICPixelFormat2bppIndexed, L"2bppIndexed", 2, 1, kIndexed, true},
    {&GUID_WICPixelFormat4bppIndexed, L"4bppIndexed", 4, 1, kIndexed, true},
    {&GUID_WICPixelFormat8bppIndexed, L"8bppIndexed", 8, 1, kIndexed, true},
    {&GUID_WICPixelFormatBlackWhite, L"BlackWhite", 1, 1, kUInt, false},
    {&GUID_WICPixelFormat2bppGray, L"2bppGray", 2, 1, kUInt, false},
    {&GUID_WICPixelFormat4bppGray, L"4bppGray", 4, 1, kUInt, false},
    {&GUID_WICPixelFormat8bppGray, L"8bppGray", 8, 1, kUInt, false},
    {&GUID_WICPixelFormat8bppAlpha, L"8bppAlpha", 8, 1, kUInt, true},
    {&GUID_WICPixelFormat16bppBGR555, L"16bppBGR555", 16, 3, kUInt, false},
    {&GUID_WICPixelFormat16bppBGR565, L"16bppBGR565", 16, 3, kUInt, false},
    {&GUID_WICPixelFormat16bppBGRA5551, L"16bppBGRA5551", 16, 4, kUInt, true},
    {&GUID_WICPixelFormat16bppGray, L"16bppGray", 16, 1, kUInt, false},
    {&GUID_WICPixelFormat16bppGrayFixedPoint, L"16bppGrayFixedPoint", 16, 1, kFixed, false},
    {&GUID_WICPixelFormat16bppGrayHalf, L"16bppGrayHalf", 16, 1, kFloat, false},
    {&GUID_WICPixelFormat24bppBGR, L"24bppBGR", 24, 3, kUInt, false},
    {&GUID_WICPixelFormat24bppRGB, L"24bppRGB", 24, 3, kUInt, false},
    {&GUID_WICPixelFormat32bppBGR, L"32bppBGR", 32, 3, kUInt, false},
    {&GUID_WICPixelFormat32bppRGB, L"32bppRGB", 32, 3, kUInt, false},
    {&GUID_WICPixelFormat32bppBGRA, L"32bppBGRA", 32, 4, kUInt, true},
    {&GUID_WICPixelFormat32bppRGBA, L"32bppRGBA", 32, 4, kUInt, true},
    {&GUID_WICPixelFormat32bppPBGRA, L"32bppPBGRA", 32, 4, kUInt, true},
    {&GUID_WICPixelFormat32bppPRGBA, L"32bppPRGBA", 32, 4, kUInt, true},
    {&GUID_WICPixelFormat32bppGrayFloat, L"32bppGrayFloat", 32, 1, kFloat, false},
    {&GUID_WICPixelFormat32bppGrayFixedPoint, L"32bppGrayFixedPoint", 32, 1, kFixed, false},
    {&GUID_WICPixelFormat32bppBGR101010, L"32bppBGR101010", 32, 3, kUInt, false},
    {&GUID_WICPixelFormat32bppRGBA1010102, L"32bppRGBA1010102", 32, 4, kUInt, true},
    {&GUID_WICPixelFormat32bppRGBA1010102XR, L"32bppRGBA1010102XR", 32, 4, kUInt, true},
    {&GUID_WICPixelFormat32bppRGBE, L"32bppRGBE", 32, 4, kFloat, false},
    {&GUID_WICPixelFormat32bppCMYK, L"32bppCMYK", 32, 4, kUInt, false},
    {&GUID_WICPixelFormat40bppCMYKAlpha, L"40bppCMYKAlpha", 40, 5, kUInt, true},
    {&GUID_WICPixelFormat48bppRGB, L"48bppRGB", 48, 3, kUInt, false},
    {&GUID_WICPixelFormat48bppBGR, L"48bppBGR", 48, 3, kUInt, false},
    {&GUID_WICPixelFormat48bppRGBFixedPoint, L"48bppRGBFixedPoint", 48, 3, kFixed, false},
    {&GUID_WICPixelFormat48bppBGRFixedPoint, L"48bppBGRFixedPoint", 48, 3, kFixed, false},
    {&GUID_WICPixelFormat48bppRGBHalf, L"48bppRGBHalf", 48, 3, kFloat, false},
    {&GUID_WICPixelFormat64bppRGB, L"64bppRGB", 64, 3, kUInt, false},
    {&GUID_WICPixelFormat64bppRGBA, L"64bppRGBA", 64, 4, kUInt, true},
    {&GUID_WICPixelFormat64bppBGRA, L"64bppBGRA", 64, 4, kUInt, true},
    {&GUID_WICPixelFormat64bppPRGBA, L"64bppPRGBA", 64, 4, kUInt, true},
    {&GUID_WICPixelFormat64bppPBGRA, L"64bppPBGRA", 64, 4, kUInt, true},
    {&GUID_WICPixelFormat64bppRGBFixedPoint, L"64bppRGBFixedPoint", 64, 3, kFixed, false},
    {&GUID_WICPixelFormat64bppRGBAFixedPoint, L"64bppRGBAFixedPoint", 64, 4, kFixed, true},
    {&GUID_WICPixelFormat64bppBGRAFixedPoint, L"64bppBGRAFixedPoint", 64, 4, kFixed, true},
    {&GUID_WICPixelFormat64bppRGBHalf, L"64bppRGBHalf", 64, 3, kFloat, false},
    {&GUID_WICPixelFormat64bppRGBAHalf, L"64bppRGBAHalf", 64, 4, kFloat, true},
    {&GUID_WICPixelFormat64bppPRGBAHalf, L"64bppPRGBAHalf", 64, 4, kFloat, true},
    {&GUID_WICPixelFormat64bppCMYK, L"64bppCMYK", 64, 4, kUInt, false},
    {&GUID_WICPixelFormat80bppCMYKAlpha, L"80bppCMYKAlpha", 80, 5, kUInt, true},
    {&GUID_WICPixelFormat96bppRGBFixedPoint, L"96bppRGBFixedPoint", 96, 3, kFixed, false},
    {&GUID_WICPixelFormat96bppRGBFloat, L"96bppRGBFloat", 96, 3, kFloat, false},
    {&GUID_WICPixelFormat128bppRGBAFloat, L"128bppRGBAFloat", 128, 4, kFloat, true},
    {&GUID_WICPixelFormat128bppPRGBAFloat, L"128bppPRGBAFloat", 128, 4, kFloat, true},
    {&GUID_WICPixelFormat128bppRGBFloat, L"128bppRGBFloat", 128, 3, kFloat, false},
    {&GUID_WICPixelFormat128bppRGBAFixedPoint, L"128bppRGBAFixedPoint", 128, 4, kFixed, true},
    {&GUID_WICPixelFormat128bppRGBFixedPoint, L"128bppRGBFixedPoint", 128, 3, kFixed, false},
    {&GUID_WICPixelFormat24bpp3Channels, L"24bpp3Channels", 24, 3, kUInt, false},
};

}  // namespace

// Linear search; the result points into the static table, so PixelFormatInfo can keep a reference
// to it.
const PixelFormatDesc* FindPixelFormat(const GUID& format) {
    for (const PixelFormatDesc& desc : kFormats) {
        // Matches by GUID value, so the caller's GUID may live at any address.
        if (*desc.guid == format)
            return &desc;
    }
    return nullptr;
}

uint64_t RowBytes(const GUID& format, uint64_t width) {
    const PixelFormatDesc* desc = FindPixelFormat(format);
    // Adding 7 before dividing rounds up: ten 1-bit pixels need (10 + 7) / 8 = 2 bytes, and five
    // 4-bit pixels need 27 / 8 = 3. No padding to a 4-byte stride is added. The product is 64-bit,
    // so any 32-bit width times 128 bits fits. A width of 0 also gives 0, so that result alone
    // does not prove the format unknown.
    return desc ? (width * desc->bitsPerPixel + 7) / 8 : 0;
}

// Returns the address of the GUID constant, not a copy, so there is nothing to free.
const GUID* IndexedFormat(UINT bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
            return &GUID_WICPixelFormat1bppIndexed;
        case 2:
            return &GUID_WICPixelFormat2bppIndexed;
        case 4:
            return &GUID_WICPixelFormat4bppIndexed;
        case 8:
            return &GUID_WICPixelFormat8bppIndexed;
        // Other depths, 16 for instance, have no indexed format, so the result must be checked
        // before it is dereferenced.
        default:
            return nullptr;
    }
}

}  // namespace sw::wic
