// What the panel scans out, seen from outside: the capture files and the panel window under a
// virtual X server, each against the tool's own frame dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "e2e/PanelTestSupport.h"
#include "e2e/PresentRunSupport.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;
using paneltest::readPng;

namespace {

bool sameColour(const Rgb8& a, const Rgb8& b, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > tolerance)
            return false;
    }
    return true;
}

// The first pixel where the two differ, or "" when they are equal.
std::string firstDifference(const Bitmap& a, const Bitmap& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST(Capture, StripePatternFilesEqualTheDumpAndFollowEveryAndFirst) {
    SimFiles sim;
    sim.setConfig(sceneConfig(800, 400).dump());
    const std::string folder = sim.dir.file("captures");
    const ProcessResult result = paneltest::runWithEnv(
        sim, {"-vspattern", "3"}, {{"ZVAPI_SIM_CAPTURE", folder + ",every=2,first=3,wait"}}, {{8, "q\n"}});
    EXPECT_EQ(result.err, "");

    const Bitmap dump = readDump(sim.dir.file("frame_dump.bmp"));
    ASSERT_EQ(dump.width, 800u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 3u);
    // Frames 3, 5, 7, ... of display 0, every one shown (`wait`: none dropped); the pattern never changes.
    for (size_t i = 0; i < names.size(); ++i) {
        char expected[48];
        std::snprintf(expected, sizeof expected, "display0-%06zu.png", 3 + 2 * i);
        EXPECT_EQ(names[i], expected);
        EXPECT_EQ(firstDifference(readPng(folder + "/" + names[i]), dump), "") << names[i];
    }
}

TEST(Capture, TriangleCaptureOfFrameNEqualsTheDumpOfFrameN) {
    SimFiles sim;
    sim.setConfig(sceneConfig(640, 360).dump());
    const std::string folder = sim.dir.file("captures");
    const std::string dumpFile = sim.dir.file("shot.bmp");
    const ProcessResult result =
        paneltest::runWithEnv(sim, {"-present_test", "0", "0", "1", "0", "5", dumpFile},
                              {{"ZVAPI_SIM_CAPTURE", folder + ",first=5,every=1000"}}, {{8, "q\n"}});
    EXPECT_EQ(result.err, "");
    const Bitmap dump = readDump(dumpFile);
    ASSERT_EQ(dump.width, 640u);
    EXPECT_EQ(firstDifference(readPng(folder + "/display0-000005.png"), dump), "");
    // The run is far shorter than a thousand frames: frame 5 is the only one written.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"display0-000005.png"});
}

TEST(Capture, MalformedSettingIsReportedAndTheRunGoesOn) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    const ProcessResult result = paneltest::runWithEnv(
        sim, {"-vspattern"}, {{"ZVAPI_SIM_CAPTURE", sim.dir.file("captures") + ",every=0"}}, {{3, "q\n"}});
    EXPECT_EQ(result.err,
              "zvapi-sim: ZVAPI_SIM_CAPTURE: 'every=0' needs a positive whole number; nothing is captured\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(sim.dir.file("captures")));
}

// The pattern on a panel larger than the window's room: the window shows it scaled down. Wherever the
// dump is one colour around the point a window pixel comes from, the window shows that colour.
TEST(PanelWindow, ShowsTheFrameScaledAndLeavesTheToolsOutputAlone) {
    paneltest::VirtualDisplay screen(1600, 1000);
    ASSERT_TRUE(screen.running()) << "Xvfb did not start";
    SimFiles plain;
    plain.setConfig(sceneConfig(1600, 800).dump());
    const ProcessResult without = runInFolder(plain, {"-vspattern", "3"}, {{6, "q\n"}});

    SimFiles sim;
    sim.setConfig(sceneConfig(1600, 800).dump());
    paneltest::Env env = screen.clientEnv();
    env["ZVAPI_SIM_VIEW"] = "1";
    const std::unique_ptr<InteractiveProcess> tool = paneltest::startWithEnv(sim, {"-vspattern", "3"}, env);
    ASSERT_TRUE(waitForScanouts(sim, 6));
    const Bitmap dump = readDump(sim.dir.file("frame_dump.bmp"));
    ASSERT_EQ(dump.width, 1600u);

    // 1600x800 fits the window's 1280x800 room at 0.8, in the screen's top left corner.
    const double scale = 0.8;
    size_t checked = 0, wrong = 0;
    std::string firstWrong;
    for (int attempt = 0; attempt < 50; ++attempt) {  // the window may need a moment to show the frame
        const Bitmap grabbed = screen.grab(sim.dir);
        ASSERT_EQ(grabbed.width, 1600u);
        checked = wrong = 0;
        for (uint32_t y = 4; y < 640; y += 7) {
            for (uint32_t x = 4; x < 1280; x += 7) {
                const uint32_t dx = uint32_t((x + 0.5) / scale), dy = uint32_t((y + 0.5) / scale);
                if (dx < 3 || dy < 3 || dx + 3 >= dump.width || dy + 3 >= dump.height)
                    continue;
                const Rgb8 colour = dump.at(dx, dy);
                bool uniform = true;
                for (int oy = -3; oy <= 3 && uniform; ++oy)
                    for (int ox = -3; ox <= 3 && uniform; ++ox) uniform = dump.at(dx + ox, dy + oy) == colour;
                if (!uniform)
                    continue;
                ++checked;
                if (!sameColour(grabbed.at(x, y), colour, 2)) {
                    if (!wrong++)
                        firstWrong = std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        if (wrong == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(checked, 10000u);
    EXPECT_EQ(wrong, 0u) << "first at window pixel " << firstWrong;

    tool->send("q\n");
    const ProcessResult with = tool->finish();
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(with.exitCode, without.exitCode);
}

TEST(PanelWindow, WithoutADisplayServerOneLineAndTheRunGoesOn) {
    SimFiles sim;
    sim.setConfig(sceneConfig(320, 200).dump());
    // And no DISPLAY.
    const ProcessResult result =
        paneltest::runWithEnv(sim, {"-vspattern"}, {{"ZVAPI_SIM_VIEW", "1"}}, {{3, "q\n"}});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(
        result.err,
        "zvapi-sim: ZVAPI_SIM_VIEW: no display server (neither DISPLAY nor WAYLAND_DISPLAY is set); running "
        "without the panel window\n");
}

}  // namespace
