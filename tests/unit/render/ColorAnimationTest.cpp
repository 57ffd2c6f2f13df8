#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/ColorAnimation.h"

namespace {

// Frames numbered from 1, as a run counts them.
std::vector<std::array<float, 4>> Animate(int frames) {
    ColorAnimation animation;
    std::vector<std::array<float, 4>> colours;
    for (int i = 0; i < frames; ++i) colours.push_back(animation.Advance());
    return colours;
}

TEST(ColorAnimation, FramesAroundTheFirstTurnOfRed) {
    const auto colours = Animate(403);
    struct Row {
        int frame;
        float r, g, b;
    };
    // Steps of 0.005, 0.003 and 0.001 in single precision; G turned on frame 334 and falls again.
    const Row rows[] = {
        {1, 0.005f, 0.003f, 0.001f},       {200, 0.9999992f, 0.6f, 0.2f},  {201, 1.005f, 0.603f, 0.201f},
        {202, 0.9999993f, 0.606f, 0.202f}, {403, -0.005f, 0.795f, 0.403f},
    };
    for (const Row& row : rows) {
        const auto& c = colours[row.frame - 1];
        SCOPED_TRACE(row.frame);
        EXPECT_NEAR(c[0], row.r, 1e-5);
        EXPECT_NEAR(c[1], row.g, 1e-5);
        EXPECT_NEAR(c[2], row.b, 1e-5);
        EXPECT_EQ(c[3], 1.0f);
    }
    // The value that crossed a bound is used unclamped; the frames either side stay inside.
    EXPECT_LT(colours[199][0], 1.0f);
    EXPECT_GT(colours[200][0], 1.0f);
    EXPECT_LT(colours[201][0], colours[200][0]);
    EXPECT_LT(colours[402][0], 0.0f);
}

TEST(ColorAnimation, EachChannelTurnsOnTheFrameItReachesABound) {
    const auto colours = Animate(2003);
    // The frames on which a channel is at or beyond 0 or 1, over one period of each: 402, 668 and
    // 2002 frames.
    struct Row {
        size_t channel;
        int lastFrame;
        std::vector<int> turns;
    };
    const Row rows[] = {{0, 403, {201, 403}}, {1, 668, {334, 668}}, {2, 2003, {1001, 2003}}};
    for (const Row& row : rows) {
        std::vector<int> actual;
        for (int frame = 1; frame <= row.lastFrame; ++frame) {
            const float value = colours[frame - 1][row.channel];
            if (value >= 1.0f || value <= 0.0f)
                actual.push_back(frame);
        }
        EXPECT_EQ(actual, row.turns) << "channel " << row.channel;
    }
}

}  // namespace
