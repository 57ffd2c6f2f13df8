/*
 * Checks which sample differences each comparison rule lets pass, how differing pixels are counted
 * and how the first one is described. The pictures are built by hand as width, height, bit depth
 * and four samples per pixel, then handed to ComparePixels with a rule and, in one test, a flag
 * per pixel. The tests read back the two counts and the text for the first difference.
 */
#include "FrameComparison.h"

#include <gtest/gtest.h>

using rendercheck::ComparePixels;
using rendercheck::PngPixels;
using rendercheck::SampleRule;

namespace {

// The channels left at 0 are equal on both sides, so red alone decides the result.
PngPixels OnePixel(int bitDepth, uint16_t r, uint16_t g = 0, uint16_t b = 0, uint16_t a = 0) {
    return {1, 1, bitDepth, {r, g, b, a}};
}

// A 10-bit value as the PNGs hold it.
uint16_t TenBit(uint16_t v) {
    // Repeats the top bits in the low six, so 0 stays 0 and 1023 becomes 65535. 998 gives 63872 +
    // 62 = 63934 and 999 gives 63998, so one step here is 64 apart.
    return uint16_t(v << 6 | v >> 4);
}

TEST(FrameComparison, EachFormatsSamplesAreHeldToItsRule) {
    struct Row {
        const char* what;
        uint16_t ours;
        uint16_t theirs;
        SampleRule rule;
        bool same;
    };
    // Half-float neighbours are mostly adjacent bit patterns, even across the subnormal boundary,
    // but not at infinity: 0x7BFF and 0x7C00 must differ. Both zeros count as one value, which
    // puts 0x0001 and 0x8001 two steps apart.
    const Row rows[] = {
        {"equal UNORM", 200, 200, SampleRule::Equal, true},
        {"UNORM one step apart", 200, 201, SampleRule::Equal, false},
        {"10-bit one step apart (0.976: 998 nearest, 999 within 0.6 ULP)", TenBit(998), TenBit(999),
         SampleRule::WithinOneTenBitStep, true},
        {"10-bit one step below", TenBit(177), TenBit(176), SampleRule::WithinOneTenBitStep, true},
        {"10-bit two steps apart", TenBit(80), TenBit(82), SampleRule::WithinOneTenBitStep, false},
        {"10-bit 80 and 64", TenBit(80), TenBit(64), SampleRule::WithinOneTenBitStep, false},
        {"half 1.0 and its upper neighbour", 0x3C00, 0x3C01, SampleRule::HalfFloatRounding, true},
        {"half 1.0 and two steps above", 0x3C00, 0x3C02, SampleRule::HalfFloatRounding, false},
        {"largest subnormal and smallest normal", 0x03FF, 0x0400, SampleRule::HalfFloatRounding, true},
        {"+0 and -0", 0x0000, 0x8000, SampleRule::HalfFloatRounding, true},
        {"smallest subnormals of both signs", 0x0001, 0x8001, SampleRule::HalfFloatRounding, false},
        {"infinity and the largest finite half", 0x7C00, 0x7BFF, SampleRule::HalfFloatRounding, false},
        {"NaN and itself", 0x7E00, 0x7E00, SampleRule::HalfFloatRounding, true},
        {"negative neighbours", 0xBC00, 0xBC01, SampleRule::HalfFloatRounding, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int depth = row.rule == SampleRule::Equal ? 8 : 16;
        const auto result = ComparePixels(OnePixel(depth, row.ours), OnePixel(depth, row.theirs), row.rule);
        EXPECT_EQ(result.differingPixels, row.same ? 0u : 1u);
    }
}

TEST(FrameComparison, FlaggedPixelsMayDifferAndAreCountedApart) {
    PngPixels ours = {2, 1, 8, {10, 10, 10, 255, 20, 20, 20, 255}};
    PngPixels theirs = {2, 1, 8, {11, 10, 10, 255, 21, 20, 20, 255}};
    // Both pixels differ by one in red. The flagged one goes to allowedPixels, so the first
    // difference named is the second pixel.
    const auto result = ComparePixels(ours, theirs, SampleRule::Equal, {true, false});
    EXPECT_EQ(result.allowedPixels, 1u);
    EXPECT_EQ(result.differingPixels, 1u);
    EXPECT_EQ(result.first, "(1, 0): ours (20, 20, 20, 255), theirs (21, 20, 20, 255)");
}

TEST(FrameComparison, CountsEveryDifferingPixelAndNamesTheFirst) {
    PngPixels ours = {3, 2, 8, std::vector<uint16_t>(24, 10)};
    PngPixels theirs = ours;
    // The index is (y * width + x) * 4 + channel, so these are samples 19 and 20: next to each
    // other, but in different pixels.
    theirs.samples[4 * 4 + 3] = 11;  // (1, 1), alpha
    theirs.samples[5 * 4 + 0] = 0;   // (2, 1), red
    const auto result = ComparePixels(ours, theirs, SampleRule::Equal);
    EXPECT_EQ(result.differingPixels, 2u);
    EXPECT_EQ(result.first, "(1, 1): ours (10, 10, 10, 10), theirs (10, 10, 10, 11)");
}

TEST(FrameComparison, PicturesOfDifferentSizesDifferEverywhere) {
    const PngPixels ours = {2, 2, 8, std::vector<uint16_t>(16, 0)};
    const PngPixels theirs = {2, 1, 8, std::vector<uint16_t>(8, 0)};
    // The shared row is equal, yet all 4 pixels of ours count.
    EXPECT_EQ(ComparePixels(ours, theirs, SampleRule::Equal).differingPixels, 4u);
}

}  // namespace
