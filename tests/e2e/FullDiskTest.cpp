// A disk that fills half-way through a write: the trace, a capture and a frame dump each say so in one
// line, and the test goes on and ends as usual. The disk is a tmpfs of a few kilobytes the test
// mounts itself; where mounting is refused the tests are skipped with the reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e/PanelTestSupport.h"
#include "e2e/PresentRunSupport.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 48;
constexpr char kFull[] = "No space left on device";

// Once the trace has filled the disk the test goes on without it, and ends as usual on q.
TEST(FullDisk, TraceIsReportedOnceAndStops) {
    SmallFileSystem disk(8192);
    if (!disk.available())
        GTEST_SKIP() << disk.reason();
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string trace = disk.file("trace.jsonl");
    auto env = sim.env();
    env["ZVAPI_SIM_TRACE"] = trace;
    InteractiveProcess tool(toolPath(), {"-present_test", "0", "0", "1", "0"}, env);
    auto filled = [&] {
        std::error_code error;
        return std::filesystem::file_size(trace, error) >= disk.capacity() && !error;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!filled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(filled());
    tool.send("q\n");
    const ProcessResult result = tool.finish();
    EXPECT_EQ(result.err, "zvapi-sim: " + trace + ": cannot write trace file: " + kFull + "\n");
    EXPECT_THAT(result.out, testing::EndsWith(kFinished));
    EXPECT_EQ(result.exitCode, 0);
}

// Every capture is written whole or not at all; the first that does not fit is the last one tried.
// Each file takes at least a page of the four, so eight frames fill the disk.
TEST(FullDisk, CaptureIsReportedOnceAndLeavesOnlyWholeFiles) {
    SmallFileSystem disk(16384);
    if (!disk.available())
        GTEST_SKIP() << disk.reason();
    SimFiles sim;
    sim.setConfig(sceneConfig(800, 400).dump());
    const std::string folder = disk.file("captures");
    const ProcessResult result = paneltest::runWithEnv(
        sim, {"-vspattern", "3"}, {{"ZVAPI_SIM_CAPTURE", folder + ",wait"}}, {{8, "q\n"}});
    EXPECT_THAT(result.err, testing::MatchesRegex("zvapi-sim: ZVAPI_SIM_CAPTURE: " + folder +
                                                  "/display0-[0-9]{6}\\.png: " + kFull + "\n"));
    EXPECT_EQ(result.exitCode, 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(paneltest::readPng(entry.path()).width, 800u) << entry.path();
    const std::vector<json> entries = traceEntries(sim);
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(entries.back().contains("summary"));
    EXPECT_EQ(entries.back()["summary"]["leaks"]["surfaces"], 0);
}

// A 64 x 48 dump is 12 KiB: the disk takes its first 8 and the rest fails.
TEST(FullDisk, DumpIsReportedAndLeavesNoFile) {
    SmallFileSystem disk(8192);
    if (!disk.available())
        GTEST_SKIP() << disk.reason();
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string path = disk.file("shot.bmp");
    const ProcessResult result =
        runInFolder(sim, {"-present_test", "0", "0", "1", "0", "2", path}, {{4, "q\n"}});
    EXPECT_EQ(result.err, "D3D12Renderer::WriteRenderTargetToBMP: Failed to write frame dump file " + path +
                              ": " + kFull + "\n");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_THAT(result.out, testing::EndsWith(kFinished));
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
