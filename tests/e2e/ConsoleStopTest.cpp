// Ctrl-C (SIGINT) and termination (SIGTERM) end a present test the way q does, and the process then ends
// with the signal's status; a second Ctrl-C ends the process at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "e2e/PresentRunSupport.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 48;

json summaryOf(const std::vector<json>& entries) {
    return entries.empty() || !entries.back().contains("summary") ? json() : entries.back()["summary"];
}

const json kNoLeaks = {{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}};

struct StopCase {
    const char* name;
    int signalNumber;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSignal : public testing::TestWithParam<StopCase> {};

// Standard input stays open: only the signal can end the test.
TEST_P(StopSignal, EndsThePresentTestLikeQ) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const auto tool = startInFolder(sim, {"-present_test", "0", "0", "1", "1"});
    ASSERT_TRUE(waitForScanouts(sim, 3));
    tool->signal(GetParam().signalNumber);
    const ProcessResult result = tool->finishWithInputOpen();
    EXPECT_EQ(result.exitCode, 128 + GetParam().signalNumber);
    EXPECT_EQ(result.err, "");
    EXPECT_THAT(result.out, testing::EndsWith("  q: quit\n\n" + std::string(kFinished)));

    const std::vector<json> entries = traceEntries(sim);
    const std::vector<std::string> ops = operations(entries);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), "dmReleaseDisplay");
    EXPECT_THAT(ops, testing::Contains("dmDestroyFrameNotifier"));
    EXPECT_EQ(summaryOf(entries)["leaks"], kNoLeaks);
    EXPECT_EQ(readFile(sim.debugLog), "");
}

INSTANTIATE_TEST_SUITE_P(E2E, StopSignal,
                         testing::Values(StopCase{"CtrlC", SIGINT}, StopCase{"Terminate", SIGTERM}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A runner that switched direct mode on switches it off again when Ctrl-C ends its test.
TEST(ConsoleStop, RunnerUndoesItsDirectModeChange) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight, false).dump());
    const auto tool = startInFolder(sim, {"-vspattern"});
    ASSERT_TRUE(waitForScanouts(sim, 3));
    tool->signal(SIGINT);
    const ProcessResult result = tool->finishWithInputOpen();
    EXPECT_EQ(result.exitCode, 128 + SIGINT);
    EXPECT_THAT(result.out, testing::EndsWith(std::string(kFinished) + ">>DerudiZivu Enable/Disable<<\n" +
                                              kVendorLine + "ZOROVO DerudiZivu VR DISABLED successfully.\n"));
    const std::vector<json> entries = traceEntries(sim);
    EXPECT_EQ(operations(entries).back(), "dmDisable");
    EXPECT_EQ(summaryOf(entries)["leaks"], kNoLeaks);
    // The persisted setting is off for the next process.
    EXPECT_EQ(runProcess(toolPath(), {"-enum_disp"}, sim.env()).err,
              "derudiZivuEnumDisplays: No DM-enabled displays found. Ensure Direct Mode is enabled.\n");
}

// A second Ctrl-C while the first is still pending ends the process at once, by the signal, without
// its teardown. The first is held pending by an F line of the image test that has not ended yet: the
// console waits for the rest of that line and sees the stop only after it.
TEST(ConsoleStop, SecondCtrlCEndsAtOnce) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string picture = sim.dir.file("picture.bmp");
    writeBmp(picture, 8, 8, [](uint32_t, uint32_t) { return Rgb8{200, 100, 50}; });
    const auto tool = startInFolder(sim, {"-image", picture});
    ASSERT_TRUE(waitForScanouts(sim, 3));
    tool->send("F");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tool->signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tool->signal(SIGINT);
    const ProcessResult result = tool->finishWithInputOpen();
    EXPECT_EQ(result.exitCode, 128 + SIGINT);
    EXPECT_THAT(result.out, testing::Not(testing::HasSubstr(kFinished)));
    EXPECT_THAT(operations(traceEntries(sim)), testing::Not(testing::Contains("dmReleaseDisplay")));
}

}  // namespace
