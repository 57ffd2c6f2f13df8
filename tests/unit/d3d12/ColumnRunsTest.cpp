// The texture columns a thread keeps from draw to draw: one run per start remainder and key, for the
// keys used last; a key given up must come back empty, never with another key's columns.
#include <gtest/gtest.h>

#include "gpu/ColumnRuns.h"

namespace {

sw::ColumnKey Key(uint64_t a) {
    return {a, 0x3f800000u, uint64_t{1024} << 32};
}

// Marks the run as known for one batch, as the rasterizer does once it has filled the columns.
void Fill(sw::ColumnRun& run, int64_t lo, int32_t column) {
    run.lo = lo;
    run.end = lo + SW_PIXEL_BATCH;
    run.columns.assign(SW_PIXEL_BATCH, column);
}

TEST(ColumnRuns, KeepsTheKeysUsedLastAndGivesUpTheLeastRecentlyUsed) {
    sw::ColumnRuns runs;
    for (uint64_t k = 1; k <= 4; ++k) Fill(runs.For(Key(k), 0), 0, static_cast<int32_t>(k));

    // Starts one batch apart share a run; another remainder has its own.
    EXPECT_EQ(&runs.For(Key(1), 0), &runs.For(Key(1), SW_PIXEL_BATCH));
    EXPECT_EQ(&runs.For(Key(1), -SW_PIXEL_BATCH), &runs.For(Key(1), 0));
    EXPECT_NE(&runs.For(Key(1), 0), &runs.For(Key(1), 1));

    // Key 1 was used last, so a fifth key takes key 2's place.
    sw::ColumnRun& fifth = runs.For(Key(5), 0);
    EXPECT_EQ(fifth.end, fifth.lo) << "a new key starts with no columns";
    Fill(fifth, 0, 5);
    EXPECT_EQ(runs.For(Key(1), 0).columns[0], 1);
    EXPECT_EQ(runs.For(Key(3), 0).columns[0], 3);
    EXPECT_EQ(runs.For(Key(4), 0).columns[0], 4);
    EXPECT_EQ(runs.For(Key(5), 0).columns[0], 5);
    const sw::ColumnRun& back = runs.For(Key(2), 0);
    EXPECT_EQ(back.end, back.lo) << "key 2 was given up; its run must not offer key 1's or 5's columns";
}

}  // namespace
