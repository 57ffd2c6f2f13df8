// The stripe pattern test end to end, and the runners that the stripe and image commands share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/PresentRunSupport.h"
#include "support/ConsoleMenu.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

const std::string kMenu = consoleMenu();
const std::string kBanner = ">>Vertical Stripe Pattern<<\n\n";
// The enable and disable commands open with the same banner and vendor line, so both success texts
// build on this one. When enabling fails, this is all that follows the runner's own vendor line on
// standard output.
const std::string kEnableBanner = std::string(">>DerudiZivu Enable/Disable<<\n") + kVendorLine;
const std::string kEnabled = kEnableBanner + "ZOROVO DerudiZivu VR ENABLED successfully.\n";
const std::string kDisabled = kEnableBanner + "ZOROVO DerudiZivu VR DISABLED successfully.\n";

constexpr uint32_t kWidth = 800, kHeight = 400;

const Rgb8 kWhite = {255, 255, 255};
// The quadrant colours of the pattern as a B8G8R8A8 surface stores them.
const Rgb8 kOrange = {255, 123, 0}, kPurple = {255, 0, 255}, kYellow = {255, 249, 86}, kBlue = {91, 252, 255};

// Bounds in clip space: x runs from -1 at the left to 1 at the right and y from -1 at the bottom
// to 1 at the top, so y1 is the upper edge.
struct ClipRect {
    const char* name;
    double x0, x1, y0, y1;
    Rgb8 colour;
};
// Each eye has a two by two grid, and the right eye's is the left one moved by 0.89, as from
// -0.655 to 0.235. The columns are 0.02 apart, which is 8 pixels at 800 wide, and the rows 0.056,
// about 11 pixels at 400 high.
const ClipRect kRectangles[] = {
    {"left eye, upper left", -0.655, -0.455, 0.0, 0.26, kOrange},
    {"left eye, upper right", -0.435, -0.235, 0.0, 0.26, kPurple},
    {"left eye, lower right", -0.435, -0.235, -0.316, -0.056, kYellow},
    {"left eye, lower left", -0.655, -0.455, -0.316, -0.056, kBlue},
    {"right eye, upper left", 0.235, 0.435, 0.0, 0.26, kOrange},
    {"right eye, upper right", 0.455, 0.655, 0.0, 0.26, kPurple},
    {"right eye, lower right", 0.455, 0.655, -0.316, -0.056, kYellow},
    {"right eye, lower left", 0.235, 0.435, -0.316, -0.056, kBlue},
};

// Scales -1..1 to the columns, so -0.5 gives 0.25 * 800 = 200. The input must stay below 1, which
// would give column 800, one past the last.
uint32_t pixelX(double clipX) {
    return uint32_t(std::floor((clipX + 1.0) / 2.0 * kWidth));
}
// Rows count down from the top while clip y grows upwards, hence 1 - clipY: 0.5 gives row 100, and
// -0.186 gives 237.2, floored to 237. The input must stay above -1, which would give row 400.
uint32_t pixelY(double clipY) {
    return uint32_t(std::floor((1.0 - clipY) / 2.0 * kHeight));
}

TEST(VsPattern, DumpShowsThePatternOnWhiteAndEveryFrameIsTheSame) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    // The q is typed only after six frames have been shown, which is why the CRC check at the end
    // can ask for at least six.
    const ProcessResult result = runInFolder(sim, {"-vspattern", "3"}, {{6, "q\n"}});
    // The runner and the test each print the vendor line.
    EXPECT_EQ(result.out, "Dumping frame\n" + std::string(kVendorLine) +
                              setUpLines(kBanner, kWidth, kHeight) + kMenu + kFinished);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(sim.debugLog), "");

    const Bitmap dump = readDump(sim.dir.file("frame_dump.bmp"));
    // These two are ASSERTs because readDump returns an empty bitmap for a file it rejects, and
    // at() does not check its bounds.
    ASSERT_EQ(dump.width, kWidth);
    ASSERT_EQ(dump.height, kHeight);
    for (const ClipRect& r : kRectangles) {
        // Sampling the centre keeps clear of the edges, so a pixel of rounding in the conversion
        // cannot change the colour found.
        EXPECT_EQ(dump.at(pixelX((r.x0 + r.x1) / 2), pixelY((r.y0 + r.y1) / 2)), r.colour) << r.name;
    }
    struct Gap {
        const char* name;
        double x, y;
    };
    // Points outside all eight rectangles. The narrowest gap, between two columns, leaves about 4
    // pixels on either side of its sample.
    const Gap gaps[] = {
        {"left eye's column gap", -0.445, 0.13}, {"right eye's column gap", 0.445, -0.186},
        {"left eye's row gap", -0.555, -0.028},  {"right eye's row gap", 0.335, -0.028},
        {"between the eyes", 0.0, 0.13},         {"above the grid", -0.555, 0.5},
        {"outside the left grid", -0.8, -0.186}, {"outside the right grid", 0.8, 0.13},
    };
    for (const Gap& g : gaps) EXPECT_EQ(dump.at(pixelX(g.x), pixelY(g.y)), kWhite) << g.name;

    const std::vector<std::string> crcs = scanoutCrcs(traceEntries(sim));
    // Stops here on too few frames, since front() of an empty vector is undefined.
    ASSERT_GE(crcs.size(), 6u);
    EXPECT_THAT(crcs, testing::Each(crcs.front()));
}

TEST(VsPattern, RunnerSwitchesDirectModeOnAroundTheTest) {
    SimFiles sim;
    // Direct mode starts off, so the expected output has the enable message before the pattern's
    // set-up lines and the disable message after its last line.
    sim.setConfig(sceneConfig(kWidth, kHeight, false).dump());
    const ProcessResult result = runInFolder(sim, {"-vspattern"}, {{2, "q\n"}});
    EXPECT_EQ(result.out,
              kVendorLine + kEnabled + setUpLines(kBanner, kWidth, kHeight) + kMenu + kFinished + kDisabled);
    EXPECT_EQ(result.err, "");

    const auto entries = traceEntries(sim);
    const auto ops = operations(entries);
    // Also keeps begin() + 3 inside the vector and the last operation distinct from the first
    // three.
    ASSERT_GE(ops.size(), 4u);
    // The first listing finds no display while direct mode is off, so the runner enables it and
    // lists again.
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 3),
              std::vector<std::string>({"dmEnumDisplays", "dmEnable", "dmEnumDisplays"}));
    EXPECT_EQ(ops.back(), "dmDisable");
    // Display 0, mode 0, with DSC 1.1, 4 slices and 8 bits per pixel.
    int surfaces = 0;
    for (const json& entry : entries) {
        // Entries without an "op" read as an empty string here, where at() would throw.
        if (entry.value("op", "") != "dmCreateSurface")
            continue;
        ++surfaces;
        EXPECT_EQ(entry.at("displayId"), 0x7001) << entry.dump();
        EXPECT_EQ(entry.at("mode"), 0) << entry.dump();
        EXPECT_EQ(entry.at("dscEnabled"), 1) << entry.dump();
        // The same version that setUpLines expects in decimal, as 17. The bits per pixel below are
        // in sixteenths: 8 * 16 = 128.
        EXPECT_EQ(entry.at("dscVersion"), 0x11) << entry.dump();
        EXPECT_EQ(entry.at("dscSliceCount"), 4) << entry.dump();
        EXPECT_EQ(entry.at("dscOutputBppX16"), 128) << entry.dump();
    }
    EXPECT_EQ(surfaces, 2);

    // Off again for the next process.
    EXPECT_EQ(runProcess(toolPath(), {"-enum_disp"}, sim.env()).err,
              "derudiZivuEnumDisplays: No DM-enabled displays found. Ensure Direct Mode is enabled.\n");
}

// The runner may only undo what it did itself: with direct mode on from the start it must neither
// enable it nor disable it at the end.
TEST(VsPattern, RunnerLeavesDirectModeOnWhenItWasOnAlready) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    runInFolder(sim, {"-vspattern"}, {{2, "q\n"}});
    const auto ops = operations(traceEntries(sim));
    EXPECT_THAT(ops, testing::Not(testing::Contains("dmEnable")));
    EXPECT_THAT(ops, testing::Not(testing::Contains("dmDisable")));
}

// The runners end before any test when they find no display or cannot switch direct mode on.
struct RunnerStop {
    const char* name;
    bool image;  // -image with an existing picture, else -vspattern
    json config;
    std::string out;
    std::string err;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter,
// instead of dumping the bytes of the struct.
void PrintTo(const RunnerStop& c, std::ostream* os) {
    *os << c.name;
}

// Works on its own copy of the configuration and replaces the whole fault list, so all faults of a
// case must be passed in one call.
json withFaults(json config, json faults) {
    config["faults"] = std::move(faults);
    return config;
}

// Direct mode starts off as well as the display list being empty, so the runner gets through
// enabling before its second listing also comes back empty.
json noDisplays() {
    json config = configJson(json::array());
    config["directMode"]["enabledVendors"] = json::array();
    return config;
}

class RunnerStops : public testing::TestWithParam<RunnerStop> {};

TEST_P(RunnerStops, BeforeAnyDisplayIsTaken) {
    const RunnerStop& c = GetParam();
    SimFiles sim;
    sim.setConfig(c.config.dump());
    std::vector<std::string> args = {"-vspattern"};
    if (c.image) {
        const std::string picture = sim.dir.file("picture.bmp");
        // The picture has to exist so that the listing, not a missing file, ends the run. Its
        // content does not matter, as no display is taken to show it.
        writeBmp(picture, 2, 2, [](uint32_t, uint32_t) { return Rgb8{1, 2, 3}; });
        args = {"-image", picture};
    }
    const ProcessResult result = runProcess(toolPath(), args, sim.env());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // Even a run that stops early exits with 0, so only the text on standard error tells these
    // cases apart from a finished test.
    EXPECT_EQ(result.exitCode, 0);
    // Direct mode, once switched on, stays on: a display may yet be plugged in.
    const auto ops = operations(traceEntries(sim));
    EXPECT_THAT(ops, testing::Not(testing::Contains("dmAcquireDisplay")));
    EXPECT_THAT(ops, testing::Not(testing::Contains("dmDisable")));
}

// Statuses are printed as 32-bit two's complement, so -1 reads 0xffffffff and -5 reads 0xfffffffb.
// The 2 in ListingAfterEnablingFails lets the first listing succeed and fails the second, which is
// why its output already has the success line of the enabling.
INSTANTIATE_TEST_SUITE_P(
    E2E, RunnerStops,
    testing::Values(
        RunnerStop{"NoDisplayForTheStripes", false, noDisplays(), kVendorLine + kEnabled,
                   "runDerudiZivuVsPattern: No DM-enabled displays found. Ensure display is plugged in and "
                   "functional.\n"},
        RunnerStop{"NoDisplayForThePicture", true, noDisplays(), kVendorLine + kEnabled,
                   "runDerudiZivuImage: No DM-enabled displays found. Ensure display is plugged in and "
                   "functional.\n"},
        RunnerStop{"ListingFails", false,
                   withFaults(sceneConfig(kWidth, kHeight), json::array({faultJson("dmEnumDisplays", -1)})),
                   kVendorLine,
                   "runDerudiZivuVsPattern: Failed to query for displayIds with error=0xffffffff\n"},
        RunnerStop{"ListingAfterEnablingFails", true,
                   withFaults(sceneConfig(kWidth, kHeight, false),
                              json::array({faultJson("dmEnumDisplays", -5, 2)})),
                   kVendorLine + kEnabled,
                   "runDerudiZivuImage: Failed to query for displayIds with error=0xfffffffb\n"},
        RunnerStop{"EnablingFails", false,
                   withFaults(sceneConfig(kWidth, kHeight, false), json::array({faultJson("dmEnable", -5)})),
                   kVendorLine + kEnableBanner,
                   "derudiZivuEnableDisable: Failed to enable DerudiZivu with error=0xfffffffb\n"}),
    [](const testing::TestParamInfo<RunnerStop>& info) { return info.param.name; });

}  // namespace
