// zvsim's reading of the tool's timing log: a hand-made run with a late frame, a pause, a failed
// present whose event timed out, read whole and cut short while paused.
#include <gtest/gtest.h>

#include "zvsim/TimingReport.h"
#include "support/TestSupport.h"

namespace zvsim {
namespace {

// Frames 1 to 3 at 90 Hz, frame 3 two periods late; paused 0.1 s; frame 4 after the pause; frame 5's
// present fails and its event times out.
std::vector<std::string> SampleLines() {
    return vrdtest::readLines(std::string(VRD_FIXTURES_DIR) + "/timing/sample.jsonl");
}

TimingReport Read(const std::vector<std::string>& lines) {
    TimingLogReader reader;
    for (const std::string& line : lines) reader.AddLine(line);
    return reader.Result();
}

void ExpectSpread(const Spread& spread, size_t count, double median, double p95, double max) {
    EXPECT_EQ(spread.count, count);
    EXPECT_NEAR(spread.median, median, 1e-9);
    EXPECT_NEAR(spread.p95, p95, 1e-9);
    EXPECT_NEAR(spread.max, max, 1e-9);
}

TEST(TimingLogReport, FiguresOfAWholeRun) {
    const std::vector<std::string> lines = SampleLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_TRUE(IsTimingLogHeader(lines[0]));
    EXPECT_FALSE(IsTimingLogHeader(R"({"t_us":0,"op":"dmEnumDisplays","status":0})"));
    EXPECT_FALSE(IsTimingLogHeader("not json"));

    const TimingReport report = Read(lines);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.frames, 5u);
    ASSERT_TRUE(report.periodMs);
    EXPECT_NEAR(*report.periodMs, 11.111111, 1e-6);
    ExpectSpread(report.renderCpu, 5, 2.0, 2.5, 2.5);
    ExpectSpread(report.renderGpu, 5, 1.5, 2.0, 2.0);
    ExpectSpread(report.presentCall, 5, 0.1, 0.1, 0.1);
    // The timed-out frame has no event: four present-to-event times, and intervals only between
    // frames with no pause or time-out between them.
    ExpectSpread(report.presentToEvent, 4, 8.9, 19.5, 19.5);
    ExpectSpread(report.frameInterval, 2, 11.1, 22.2, 22.2);
    EXPECT_EQ(report.lateIntervals, 1u);
    EXPECT_EQ(report.latePresentToEvent, 1u);
    EXPECT_EQ(report.eventTimeouts, 1u);
    EXPECT_EQ(report.presentFailures, 1u);
    EXPECT_NEAR(report.pausedSeconds, 0.1, 1e-9);
    EXPECT_NEAR(report.seconds, 1.1579, 1e-9);
    EXPECT_EQ(report.intervalSeries.size(), 2u);
    EXPECT_NEAR(report.intervalSeries[1].atSeconds, 0.0445, 1e-9);

    const nlohmann::ordered_json json = FormatTimingJson(report);
    EXPECT_EQ(json["frames"], 5);
    EXPECT_EQ(json["renderGpuMs"]["count"], 5);
    EXPECT_EQ(json["intervalsOver1_5Periods"], 1);
    EXPECT_EQ(json["present"], "event");
}

// A log read while the test runs (or of a test that crashed): no end line, paused at its last line;
// lines that are not JSON objects are skipped.
TEST(TimingLogReport, ALogCutShortWhilePaused) {
    std::vector<std::string> lines = SampleLines();
    lines.resize(5);  // up to the pause
    lines.insert(lines.begin() + 2, "{broken");
    const TimingReport report = Read(lines);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.frames, 3u);
    EXPECT_EQ(report.renderGpu.count, 3u);
    EXPECT_NEAR(report.seconds, 0.0446, 1e-9);
    EXPECT_NE(FormatTimingText(report).find("0.00 s of 0.04 s (no end line)"), std::string::npos);
}

}  // namespace
}  // namespace zvsim
