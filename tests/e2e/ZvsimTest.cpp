// zvsim end to end: the report of a real run against the trace it reads, watch following a live run
// in a pseudo-terminal, and the EDID a configuration hands out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "e2e/PanelTestSupport.h"
#include "e2e/PresentRunSupport.h"
#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

std::string zvsimPath() {
    return std::string(VRD_BIN_DIR) + "/zvsim";
}

// A stripe run that is blanked for a while in the middle (rendering pauses meanwhile).
void runWithBlank(const SimFiles& sim) {
    const std::unique_ptr<InteractiveProcess> tool = startInFolder(sim, {"-vspattern"});
    ASSERT_TRUE(waitForScanouts(sim, 10));
    tool->send("3\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    tool->send("4\n");
    ASSERT_TRUE(waitForScanouts(sim, 20));
    tool->send("q\n");
    EXPECT_EQ(tool->finish().exitCode, 0);
}

TEST(ZvsimReport, JsonGivesTheCountsOfARealTraceAndThePlotIsAPng) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    runWithBlank(sim);
    const std::vector<json> entries = traceEntries(sim);
    ASSERT_TRUE(entries.back().contains("summary"));
    const json& summary = entries.back()["summary"];

    const std::string plot = sim.dir.file("plot.png");
    const ProcessResult result = runProcess(zvsimPath(), {"report", sim.trace, "--json", "--plot", plot}, {});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const json report = json::parse(result.out);
    EXPECT_EQ(report["shown"], scanoutCount(sim));
    EXPECT_EQ(report["presents"], summary["presents"]);
    EXPECT_EQ(report["dropped"], summary["dropped"]);
    EXPECT_EQ(report["vblanks"], summary["vblanks"]);
    EXPECT_EQ(report["repeated"], summary["vblanks"].get<int>() - summary["shown"].get<int>());
    EXPECT_EQ(report["leaks"], summary["leaks"]);
    EXPECT_EQ(report["latencyMs"]["count"], report["shown"]);
    EXPECT_NEAR(report["vblankPeriodMs"].get<double>(), 1000.0 / 90, 1e-9);
    // Each frame interval is a whole number of periods of the 90 Hz clock.
    EXPECT_GE(report["frameIntervalMs"]["median"].get<double>(), 11.0);
    const double blanked = report["stateSeconds"]["blanked"];
    EXPECT_GT(blanked, 0.3);
    EXPECT_LT(blanked, 5.0);
    EXPECT_GT(report["stateSeconds"]["on"].get<double>(), 0.1);

    const Bitmap picture = paneltest::readPng(plot);
    EXPECT_EQ(picture.width, 1000u);
    EXPECT_EQ(picture.height, 500u);
}

TEST(ZvsimReport, MissingTraceAndBadArgumentsFail) {
    const ProcessResult missing = runProcess(zvsimPath(), {"report", "/nonexistent/trace.jsonl"}, {});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "zvsim: /nonexistent/trace.jsonl: No such file or directory\n");
    EXPECT_EQ(runProcess(zvsimPath(), {"report", "t", "--colour"}, {}).exitCode, 2);
    EXPECT_EQ(runProcess(zvsimPath(), {"plot"}, {}).exitCode, 2);
}

// Runs zvsim watch on a pseudo-terminal and collects what it draws until it exits.
struct WatchOnTerminal {
    pid_t pid = -1;
    int terminal = -1;
    std::string output;

    explicit WatchOnTerminal(const std::string& trace) {
        pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execl(zvsimPath().c_str(), "zvsim", "watch", trace.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Reads until the program ends or `seconds` pass; its exit status, or -1 on time-out.
    int finish(int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{terminal, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = read(terminal, buffer, sizeof buffer);
                if (n > 0)
                    output.append(buffer, size_t(n));
                if (n <= 0)
                    break;  // the program has gone and its terminal with it
            }
        }
        int status = 0;
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    ~WatchOnTerminal() {
        if (terminal >= 0)
            close(terminal);
    }
};

// The trace already ends with an earlier run's summary (the driver appends): the watch follows the
// next run and ends with its report.
TEST(ZvsimWatch, RedrawsOneLineDuringALiveRunAndEndsWithItsReport) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    writeFile(sim.trace,
              R"({"t_us":5,"summary":{"presents":0,"shown":0,"dropped":0,"vblanks":0,"leaks":{"surfaces":0,)"
              R"("registrations":0,"displays":0,"notifiers":0}}})"
              "\n");
    WatchOnTerminal watch(sim.trace);
    ASSERT_GT(watch.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it has read the earlier run
    runWithBlank(sim);
    EXPECT_EQ(watch.finish(20), 0) << watch.output;

    // Redrawn in place: carriage return and erase-line, then the status.
    const std::string redraw = "\r\033[K";
    size_t redraws = 0;
    for (size_t at = watch.output.find(redraw); at != std::string::npos;
         at = watch.output.find(redraw, at + 1)) {
        ++redraws;
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(watch.output[at + redraw.size()])));  // frames/s
    }
    EXPECT_GE(redraws, 3u) << watch.output;
    EXPECT_NE(watch.output.find(" frames/s  dropped "), std::string::npos) << watch.output;
    EXPECT_NE(watch.output.find("display blanked"), std::string::npos) << watch.output;
    // The report, once the summary arrived, with the run's count of frames shown.
    EXPECT_NE(watch.output.find("frames shown    " + std::to_string(scanoutCount(sim))), std::string::npos)
        << watch.output;
    EXPECT_NE(watch.output.find("leaks           {"), std::string::npos) << watch.output;
}

TEST(ZvsimEdid, PrintsTheConfiguredEdidAsHexAndDecoded) {
    TempDir dir;
    const std::vector<uint8_t> edid = loadEdidFixture("htc-vive-256");
    writeFile(dir.file("config.json"), configJson(json::array({displayJson(0x7001, edid)})).dump());
    const ProcessResult result =
        runProcess(zvsimPath(), {"edid", dir.file("config.json"), "0"}, {{"PATH", "/usr/bin:/bin"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string hex;
    for (size_t i = 0; i < edid.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x%c", edid[i], i % 16 == 15 ? '\n' : ' ');
        hex += byte;
    }
    EXPECT_EQ(result.out.substr(0, hex.size() + 1), hex + "\n");
    if (std::string(VRD_EDID_DECODE).empty())
        GTEST_SKIP() << "edid-decode is not installed";
    EXPECT_NE(result.out.find("Block 0, Base EDID:"), std::string::npos) << result.out;
}

TEST(ZvsimEdid, RefusesADisplayTheConfigurationDoesNotHaveAndABadFile) {
    TempDir dir;
    writeFile(dir.file("config.json"), "{}");
    const ProcessResult noDisplay = runProcess(zvsimPath(), {"edid", dir.file("config.json"), "1"}, {});
    EXPECT_EQ(noDisplay.exitCode, 1);
    EXPECT_EQ(noDisplay.err, "zvsim: " + dir.file("config.json") + ": no display 1 (it has 1)\n");
    writeFile(dir.file("bad.json"), "{\"displays\": 3}");
    const ProcessResult bad = runProcess(zvsimPath(), {"edid", dir.file("bad.json")}, {});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err.rfind("zvapi-sim: " + dir.file("bad.json") + ": /displays: ", 0), 0u) << bad.err;
}

}  // namespace
