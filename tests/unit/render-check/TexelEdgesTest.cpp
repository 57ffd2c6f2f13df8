#include "TexelEdges.h"

#include <gtest/gtest.h>

using rendercheck::PixelsNearTexelEdges;

namespace {

TEST(TexelEdges, FlagsPixelsWhoseSampleLiesWithinASubTexelOfAnEdge) {
    // 2160 x 1200 showing a 61 x 96 picture on each 1080-wide half.
    const std::vector<bool> near = PixelsNearTexelEdges(2160, 1200, 61, 96);
    ASSERT_EQ(near.size(), 2160u * 1200u);
    const auto at = [&near](uint32_t x, uint32_t y) { return bool(near[size_t(y) * 2160 + x]); };
    EXPECT_TRUE(at(88, 3));         // u × 61 = 88.5 / 1080 × 61 = 4.9986, 1/720 texel below texel 5
    EXPECT_FALSE(at(87, 3));        // 4.942
    EXPECT_TRUE(at(1080 + 88, 3));  // the right half maps the picture again from its own left edge
    EXPECT_TRUE(at(500, 12));       // v × 96 = 12.5 / 1200 × 96 = 1 exactly
    EXPECT_FALSE(at(500, 11));      // 0.92
    EXPECT_FALSE(at(1, 1));         // 1.5 / 1080 × 61 = 0.085, 1.5 / 1200 × 96 = 0.12
}

TEST(TexelEdges, AnOddWidthsMiddleColumnStartsTheRightHalf) {
    // Column 38's centre, 38.5, is the halves' shared edge: u = 0 there, on the picture's own edge.
    const std::vector<bool> near = PixelsNearTexelEdges(77, 46, 200, 120);
    EXPECT_TRUE(near[38]);
    EXPECT_FALSE(near[39]);  // 1 / 38.5 × 200 = 5.19
}

}  // namespace
