/*
 * Feeds rows of known bytes to ConvertRowToBgra and compares the output byte for byte with the
 * BGRA rows listed in a table. The parameterised test runs once for each table entry, and small
 * packing helpers build the source bytes of the formats whose channels are not single bytes. A
 * separate test checks DumpBytesPerPixel, on which the row test also relies to confirm that a
 * case's source and expected rows describe the same number of pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/PixelConversion.h"

namespace {

// Red takes the lowest ten bits and alpha the top two, stored low byte first. The arguments are
// not masked, so a colour above 1023 would spill into its neighbour. (1023, 0, 512, 3) gives
// 0xE00003FF, stored as FF 03 00 E0.
std::vector<uint8_t> PackR10G10B10A2(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t v = r | g << 10 | b << 20 | a << 30;
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Each half is stored low byte first, so 0x3C00 becomes 00 3C.
std::vector<uint8_t> PackHalves(std::initializer_list<uint16_t> halves) {
    std::vector<uint8_t> bytes;
    for (uint16_t h : halves) {
        bytes.push_back(uint8_t(h));
        bytes.push_back(uint8_t(h >> 8));
    }
    return bytes;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ConversionCase {
    std::string name;
    DXGI_FORMAT format;
    std::vector<uint8_t> source;
    std::vector<uint8_t> expectedBgra;
};

// Expected bytes follow Direct3D's conversions: UNORM n-bit to float is v / (2^n - 1); float to 8-bit
// UNORM clamps to 0..1 (NaN to 0), scales by 255, adds 0.5 and truncates.
const ConversionCase kCases[] = {
    {"BgraCopiedAsIs",
     DXGI_FORMAT_B8G8R8A8_UNORM,
     {10, 20, 30, 40, 1, 2, 3, 4},
     {10, 20, 30, 40, 1, 2, 3, 4}},
    {"BgrxKeepsItsFourthByte", DXGI_FORMAT_B8G8R8X8_UNORM, {10, 20, 30, 77}, {10, 20, 30, 77}},
    {"RgbaSwapsRedAndBlue",
     DXGI_FORMAT_R8G8B8A8_UNORM,
     {10, 20, 30, 40, 1, 2, 3, 4},
     {30, 20, 10, 40, 3, 2, 1, 4}},
    {"Rgb10Extremes", DXGI_FORMAT_R10G10B10A2_UNORM, PackR10G10B10A2(1023, 0, 512, 3), {128, 0, 255, 255}},
    // 2 -> 0.499, 3 -> 0.748, 1021 -> 254.501, 1019 -> 254.003 on the 0..255 scale.
    {"Rgb10RoundsToNearest",
     DXGI_FORMAT_R10G10B10A2_UNORM,
     Concat(PackR10G10B10A2(2, 3, 1021, 1), PackR10G10B10A2(1019, 409, 614, 2)),
     {255, 1, 0, 85, 153, 102, 254, 170}},
    // 1.0, 0.5 (127.5 rounds up), -0.25 clamps to 0, 2.0 clamps to 1.
    {"HalfClampsAndRounds",
     DXGI_FORMAT_R16G16B16A16_FLOAT,
     PackHalves({0x3C00, 0x3800, 0xB400, 0x4000}),
     {0, 128, 255, 255}},
    // NaN reads as 0, +infinity as 1, the smallest subnormal as 0; 0x3266 is 0.19995 -> 51.
    {"HalfSpecialValuesInSecondPixel",
     DXGI_FORMAT_R16G16B16A16_FLOAT,
     PackHalves({0, 0, 0, 0, 0x7E00, 0x7C00, 0x0001, 0x3266}),
     {0, 0, 0, 0, 0, 255, 0, 51}},
};

class PixelConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(PixelConversionTest, ConvertsARowToBgra) {
    const ConversionCase& c = GetParam();
    // The width comes from the expected row, at four bytes per BGRA pixel. The assertion after it
    // stops a case whose source is too short before the conversion could read past its end: two
    // half-float pixels need 16 source bytes for 8 expected ones.
    const size_t width = c.expectedBgra.size() / 4;
    ASSERT_EQ(c.source.size(), width * DumpBytesPerPixel(c.format));
    // The four extra 0xEE bytes are a guard area that shows a write beyond the row.
    std::vector<uint8_t> out(c.expectedBgra.size() + 4, 0xEE);
    ConvertRowToBgra(c.format, c.source.data(), out.data(), width);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 4), c.expectedBgra);
    // Nothing is written past the row.
    EXPECT_EQ(std::vector<uint8_t>(out.end() - 4, out.end()), std::vector<uint8_t>(4, 0xEE));
}

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, PixelConversionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(PixelConversion, KnowsTheSurfaceFormatsAndRefusesOthers) {
    // A size of 0 means the format is refused. R16G16B16A16_UNORM is refused although it is as
    // wide as the accepted half-float format.
    const std::pair<DXGI_FORMAT, uint32_t> table[] = {
        {DXGI_FORMAT_B8G8R8A8_UNORM, 4},
        {DXGI_FORMAT_B8G8R8X8_UNORM, 4},
        {DXGI_FORMAT_R8G8B8A8_UNORM, 4},
        {DXGI_FORMAT_R10G10B10A2_UNORM, 4},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, 8},
        {DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4},
        {DXGI_FORMAT_UNKNOWN, 0},
        {DXGI_FORMAT_R32G32B32A32_FLOAT, 0},
        {DXGI_FORMAT_R16G16B16A16_UNORM, 0},
        {DXGI_FORMAT_B5G6R5_UNORM, 0},
    };
    for (const auto& [format, bytes] : table)
        EXPECT_EQ(DumpBytesPerPixel(format), bytes) << "format " << format;
}

}  // namespace
