#include "FrameComparison.h"

#include <gtest/gtest.h>

using rendercheck::ComparePixels;
using rendercheck::PngPixels;

namespace {

PngPixels OnePixel(int bitDepth, uint16_t r, uint16_t g = 0, uint16_t b = 0, uint16_t a = 0) {
    return {1, 1, bitDepth, {r, g, b, a}};
}

TEST(FrameComparison, UnormSamplesMustBeEqualAndHalfFloatsWithinOneRoundingStep) {
    struct Row {
        const char* what;
        uint16_t ours;
        uint16_t theirs;
        bool halfFloats;
        bool same;
    };
    const Row rows[] = {
        {"equal UNORM", 200, 200, false, true},
        {"UNORM one step apart", 200, 201, false, false},
        {"half 1.0 and its upper neighbour", 0x3C00, 0x3C01, true, true},
        {"half 1.0 and two steps above", 0x3C00, 0x3C02, true, false},
        {"largest subnormal and smallest normal", 0x03FF, 0x0400, true, true},
        {"+0 and -0", 0x0000, 0x8000, true, true},
        {"smallest subnormals of both signs", 0x0001, 0x8001, true, false},
        {"infinity and the largest finite half", 0x7C00, 0x7BFF, true, false},
        {"NaN and itself", 0x7E00, 0x7E00, true, true},
        {"negative neighbours", 0xBC00, 0xBC01, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int depth = row.halfFloats ? 16 : 8;
        const auto result =
            ComparePixels(OnePixel(depth, row.ours), OnePixel(depth, row.theirs), row.halfFloats);
        EXPECT_EQ(result.differingPixels, row.same ? 0u : 1u);
    }
}

TEST(FrameComparison, CountsEveryDifferingPixelAndNamesTheFirst) {
    PngPixels ours = {3, 2, 8, std::vector<uint16_t>(24, 10)};
    PngPixels theirs = ours;
    theirs.samples[4 * 4 + 3] = 11;  // (1, 1), alpha
    theirs.samples[5 * 4 + 0] = 0;   // (2, 1), red
    const auto result = ComparePixels(ours, theirs, false);
    EXPECT_EQ(result.differingPixels, 2u);
    EXPECT_EQ(result.first, "(1, 1): ours (10, 10, 10, 10), theirs (10, 10, 10, 11)");
}

TEST(FrameComparison, PicturesOfDifferentSizesDifferEverywhere) {
    const PngPixels ours = {2, 2, 8, std::vector<uint16_t>(16, 0)};
    const PngPixels theirs = {2, 1, 8, std::vector<uint16_t>(8, 0)};
    EXPECT_EQ(ComparePixels(ours, theirs, false).differingPixels, 4u);
}

}  // namespace
