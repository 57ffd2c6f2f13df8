// The tool's timing log (VRDISPTEST_TIMING) end to end: what the tool prints is the same with and
// without it, every frame's line has its fields, the log agrees with the driver's trace of the same
// run, zvsim reports on it, and the documented sample is what zvsim prints for the documented sample log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "e2e/PresentRunSupport.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

const std::vector<std::string> kTriangle = {"-present_test", "0", "0", "1", "0"};

std::string zvsimPath() {
    return std::string(VRD_BIN_DIR) + "/zvsim";
}

// A triangle test on a 320x200 panel at 90 Hz: frames, then blanked for a while (the worker pauses),
// unblanked, frames again, q.
ProcessResult runBlankedOnce(const SimFiles& sim, const std::string& timingLog) {
    std::map<std::string, std::string> env = sim.env();
    if (!timingLog.empty())
        env["VRDISPTEST_TIMING"] = timingLog;
    InteractiveProcess tool(toolPath(), kTriangle, env);
    EXPECT_TRUE(waitForScanouts(sim, 10));
    tool.send("3\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tool.send("4\n");
    EXPECT_TRUE(waitForScanouts(sim, 20));
    tool.send("q\n");
    return tool.finish();
}

std::vector<json> logEntries(const std::string& path) {
    std::vector<json> entries;
    for (const std::string& line : readLines(path)) entries.push_back(json::parse(line));
    return entries;
}

TEST(TimingLog, OutputIsUnchangedAndEveryFrameHasItsLine) {
    SimFiles plain;
    plain.setConfig(sceneConfig(320, 200).dump());
    const ProcessResult without = runBlankedOnce(plain, "");
    SimFiles timed;
    timed.setConfig(sceneConfig(320, 200).dump());
    const std::string logPath = timed.dir.file("timing.jsonl");
    const ProcessResult with = runBlankedOnce(timed, logPath);
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(with.exitCode, without.exitCode);
    EXPECT_EQ(readFile(plain.dir.file("timing.jsonl")), "") << "no log without the variable";

    const std::vector<json> entries = logEntries(logPath);
    ASSERT_GE(entries.size(), 3u);
    const json& header = entries.front();
    EXPECT_EQ(header["timing"], 1);
    EXPECT_EQ(header["displayId"], "0x7001");
    EXPECT_EQ(header["mode"],
              json({{"width", 320}, {"height", 200}, {"refreshRate1", 90}, {"refreshRate2", 1}}));
    EXPECT_NEAR(header["period_us"].get<double>(), 1e6 / 90, 0.001);
    EXPECT_EQ(header["present"], "event");
    EXPECT_EQ(header["gpu_timed"], true);
    EXPECT_EQ(entries.back()["frames"], std::count_if(entries.begin(), entries.end(),
                                                      [](const json& e) { return e.contains("frame"); }));

    int pauses = 0, resumes = 0;
    int64_t lastFrame = 0;
    double lastUs = 0;
    for (const json& entry : entries) {
        if (entry.contains("pause_us"))
            ++pauses;
        if (entry.contains("resume_us"))
            ++resumes;
        if (!entry.contains("frame"))
            continue;
        SCOPED_TRACE(entry.dump());
        EXPECT_EQ(entry["frame"], lastFrame + 1);
        lastFrame = entry["frame"];
        EXPECT_EQ(entry["target"], lastFrame % 2) << "targets alternate from 1";
        EXPECT_FALSE(entry.contains("tick_us")) << "no notifier in this test";
        // The moments in the order the worker reaches them, after the previous frame's.
        double previous = lastUs;
        for (const char* key :
             {"render_start_us", "render_end_us", "present_start_us", "present_end_us", "event_us"}) {
            ASSERT_TRUE(entry[key].is_number_integer()) << key;
            EXPECT_GE(entry[key].get<double>(), previous) << key;
            previous = entry[key];
        }
        lastUs = previous;
        EXPECT_GT(entry["gpu_us"].get<double>(), 0);
        EXPECT_LE(entry["gpu_us"].get<double>(),
                  entry["render_end_us"].get<double>() - entry["render_start_us"].get<double>() + 1);
        EXPECT_EQ(entry["present_status"], 0);
        EXPECT_EQ(entry["event_timeout"], false);
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
    EXPECT_GE(lastFrame, 15);
}

// Queued presents with the notifier pacing frames: the first line says so and every frame has the end
// of its tick.
TEST(TimingLog, QueuedPresentsWithTheNotifier) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    const std::string logPath = sim.dir.file("timing.jsonl");
    std::map<std::string, std::string> env = sim.env();
    env["VRDISPTEST_TIMING"] = logPath;
    InteractiveProcess tool(toolPath(), {"-present_test", "0", "0", "2", "1"}, env);
    EXPECT_TRUE(waitForScanouts(sim, 6));
    tool.send("q\n");
    EXPECT_EQ(tool.finish().exitCode, 0);
    const std::vector<json> entries = logEntries(logPath);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries.front()["present"], "queued");
    EXPECT_EQ(entries.front()["notify"], true);
    EXPECT_TRUE(entries.back().contains("end_us"));
    for (const json& entry : entries) {
        if (!entry.contains("frame"))
            continue;
        EXPECT_LE(entry["tick_us"].get<double>(), entry["render_start_us"].get<double>()) << entry.dump();
        EXPECT_GT(entry["gpu_us"].get<double>(), 0) << entry.dump();
    }
}

// On the simulated driver each present in the log is a dmPresentSurface line in the trace, in the
// same order, stamped inside the log's present call; and the log's frame intervals are the vblank
// period the trace measures.
TEST(TimingLog, AgreesWithTheDriversTraceOfTheSameRun) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    const std::string logPath = sim.dir.file("timing.jsonl");
    runBlankedOnce(sim, logPath);
    std::vector<json> frames;
    for (const json& entry : logEntries(logPath))
        if (entry.contains("frame"))
            frames.push_back(entry);
    std::vector<json> presents;
    for (const json& entry : traceEntries(sim))
        if (entry.value("op", "") == "dmPresentSurface")
            presents.push_back(entry);
    ASSERT_EQ(frames.size(), presents.size());

    // The two clocks differ by a constant: find it from one present and check every other against it.
    // The trace stamps whole microseconds inside the call: trace - end <= offset <= trace - start, give
    // or take the two roundings.
    double low = -1e300, high = 1e300;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double traced = presents[i]["t_us"];
        low = std::max(low, traced - frames[i]["present_end_us"].get<double>() - 2);
        high = std::min(high, traced - frames[i]["present_start_us"].get<double>() + 2);
        EXPECT_EQ(presents[i]["status"], frames[i]["present_status"]) << "present " << i;
    }
    EXPECT_LE(low, high) << "the presents of the log and the trace are not the same calls";

    const ProcessResult both = runProcess(zvsimPath(), {"report", logPath, sim.trace, "--json"}, {});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    const json report = json::parse(both.out);
    const json& timing = report["timing"];
    const json& trace = report["trace"];
    EXPECT_EQ(timing["frames"], frames.size());
    EXPECT_EQ(trace["presents"], presents.size());
    // The log gives the period to the nanosecond.
    EXPECT_NEAR(timing["vblankPeriodMs"].get<double>(), trace["vblankPeriodMs"].get<double>(), 1e-6);
    // Event to event is latch to latch: the medians agree to within the trace's own spread.
    const double spread =
        trace["frameIntervalMs"]["p95"].get<double>() - trace["frameIntervalMs"]["median"].get<double>();
    EXPECT_NEAR(timing["frameIntervalMs"]["median"].get<double>(),
                trace["frameIntervalMs"]["median"].get<double>(), std::max(1.0, spread));
    EXPECT_EQ(timing["eventTimeouts"], 0);
    EXPECT_GT(timing["pausedSeconds"].get<double>(), 0.2);
    EXPECT_EQ(timing["renderGpuMs"]["count"], frames.size());
}

// The log cannot be written: one line on standard error, and the test runs on as without it.
TEST(TimingLog, AnUnwritableLogIsReportedOnceAndTheTestGoesOn) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    for (const std::string& path : {std::string("/dev/full"), sim.dir.file("missing/timing.jsonl")}) {
        SCOPED_TRACE(path);
        std::map<std::string, std::string> env = sim.env();
        env["VRDISPTEST_TIMING"] = path;
        InteractiveProcess tool(toolPath(), kTriangle, env);
        EXPECT_TRUE(waitForScanouts(sim, scanoutCount(sim) + 5));
        tool.send("q\n");
        const ProcessResult result = tool.finish();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_THAT(result.err, testing::MatchesRegex("VRDISPTEST_TIMING: cannot (open|write) " + path +
                                                      ": [^\n]+; the timing log stops here\\.\n"));
        EXPECT_THAT(result.out, testing::EndsWith(kFinished));
    }
}

// The sample log and report in docs/frame-timing.md: zvsim prints that report for that log.
TEST(TimingLog, ReadmeSampleReportIsWhatZvsimPrints) {
    const std::string readme = readFile(std::string(VRD_SOURCE_DIR) + "/docs/frame-timing.md");
    auto block = [&](const std::string& opening) {
        const size_t start = readme.find(opening);
        EXPECT_NE(start, std::string::npos) << opening;
        if (start == std::string::npos)
            return std::string();
        const size_t body = readme.find('\n', start) + 1;
        return readme.substr(body, readme.find("```\n", body) - body);
    };
    const std::string log = block("```json timing log");
    const std::string report = block("```text timing report");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log, readFile(std::string(VRD_FIXTURES_DIR) + "/timing/sample.jsonl"))
        << "the unit tests' sample";
    TempDir dir;
    writeFile(dir.file("timing.jsonl"), log);
    const ProcessResult result = runProcess(zvsimPath(), {"report", dir.file("timing.jsonl")}, {});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, report);
}

}  // namespace
