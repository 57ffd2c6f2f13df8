#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "render/BackgroundColor.h"

namespace {

TEST(BackgroundColor, UnsetUntilTheFirstColourThenTheLastOneWins) {
    BackgroundColor colour;
    float rgba[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_FALSE(colour.Get(rgba));
    EXPECT_EQ(rgba[0], -1.0f) << "an unset colour leaves the output alone";

    colour.Set(0.7f, 0.0f, 0.25f);
    ASSERT_TRUE(colour.Get(rgba));
    EXPECT_EQ(rgba[0], 0.7f);
    EXPECT_EQ(rgba[1], 0.0f);
    EXPECT_EQ(rgba[2], 0.25f);
    EXPECT_EQ(rgba[3], 1.0f);

    colour.Set(0.0f, 0.7f, 0.0f);
    ASSERT_TRUE(colour.Get(rgba));
    EXPECT_EQ(rgba[0], 0.0f);
    EXPECT_EQ(rgba[1], 0.7f);
    EXPECT_EQ(rgba[2], 0.0f);
}

TEST(BackgroundColor, ConcurrentReadsNeverSeeHalfOfOneColourAndHalfOfAnother) {
    BackgroundColor colour;
    colour.Set(0.0f, 0.0f, 0.0f);
    std::atomic<bool> done{false};
    // Every colour written has three equal channels, so a torn read shows up as unequal ones. The
    // writer stands for the console; the reader for frames, read as fast as possible.
    std::thread writer([&] {
        for (int i = 1; i <= 1000000; ++i) {
            const float v = float(i) / 1000000.0f;
            colour.Set(v, v, v);
        }
        done = true;
    });
    std::thread reader([&] {
        long torn = 0;
        while (!done.load()) {
            float rgba[4];
            ASSERT_TRUE(colour.Get(rgba));
            if (rgba[0] != rgba[1] || rgba[1] != rgba[2])
                ++torn;
        }
        EXPECT_EQ(torn, 0);
    });
    writer.join();
    reader.join();
}

}  // namespace
