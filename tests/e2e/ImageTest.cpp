// The image test end to end: the picture in both eye halves, the F key, and the start-up checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "e2e/PresentRunSupport.h"
#include "support/ConsoleMenu.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

const std::string kMenu = consoleMenu("  F: show any file\n");
const std::string kBanner = ">>Image Display<<\n\n";
// A failed load after F: the line of the renderer's check, and the test goes on.
const std::string kUpdateFailure =
    "Failure result -[0-9]+ in function D3D12RenderImage::UpdateImageTexture at line [0-9]+\n";

constexpr uint32_t kWidth = 640, kHeight = 400;

std::string start() {
    return kVendorLine + setUpLines(kBanner, kWidth, kHeight);
}

Rgb8 distinct(uint32_t x, uint32_t y) {
    return {uint8_t(10 + 29 * x), uint8_t(240 - 27 * y), uint8_t(60 + 11 * (x + y))};
}

// A one-colour picture in the driver's folder.
std::string picture(const SimFiles& sim, const std::string& name, Rgb8 colour) {
    const std::string file = sim.dir.file(name);
    writeBmp(file, 4, 2, [colour](uint32_t, uint32_t) { return colour; });
    return file;
}

const Rgb8 kRed = {200, 30, 30}, kBlue = {30, 30, 200}, kGreen = {30, 200, 30};

// The CRC the display shows for `colour` when a run starts with it.
std::string crcShowing(Rgb8 colour) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    runInFolder(sim, {"-image", picture(sim, "reference.bmp", colour)}, {{2, "q\n"}});
    const std::vector<std::string> crcs = scanoutCrcs(traceEntries(sim));
    return crcs.empty() ? "" : crcs.front();
}

bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

TEST(ImageTest, MissingFileEndsTheProgramBeforeAnyDisplayIsTouched) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const ProcessResult result = runInFolder(sim, {"-image", "missing.jpg"}, {});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "main: Could not find image file specified (missing.jpg)");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(operations(traceEntries(sim)), testing::Not(testing::Contains("dmAcquireDisplay")));
}

struct UnloadableCase {
    const char* name;
    bool directModeOn;        // else the runner switches it on for the test and off again after it
    std::string outputAfter;  // what follows the test's own lines
};

void PrintTo(const UnloadableCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageUnloadable : public testing::TestWithParam<UnloadableCase> {};

// The file exists, so it passes the start-up check; the imaging component finds no decoder for it when
// the worker loads it. Nothing can be shown: the test gives everything back and ends by itself, with
// standard input still open, and the loader's line stays its last word (no closing line).
TEST_P(ImageUnloadable, EndsByItselfAfterGivingEverythingBack) {
    const UnloadableCase& c = GetParam();
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight, c.directModeOn).dump());
    writeFile(sim.dir.file("notes.txt"), "not a picture\n");
    const auto tool = startInFolder(sim, {"-image", "notes.txt"});
    ProcessResult result;
    ASSERT_TRUE(tool->finishWithin(10000, result, true)) << "still waiting for a key";
    EXPECT_TRUE(matches(
        result.err, "Failure result -2003292336 in function D3D12RenderImage::LoadPipeline at line [0-9]+\n"))
        << result.err;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, testing::Not(testing::HasSubstr(kFinished)));
    // The menu may or may not have been printed before the worker gave up.
    EXPECT_THAT(result.out,
                testing::AnyOf(testing::EndsWith(setUpLines(kBanner, kWidth, kHeight) + c.outputAfter),
                               testing::EndsWith(kMenu + c.outputAfter)));
    const std::vector<json> entries = traceEntries(sim);
    EXPECT_THAT(operations(entries), testing::Contains("dmReleaseDisplay"));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().value("summary", json())["leaks"],
              json({{"surfaces", 0}, {"registrations", 0}, {"displays", 0}, {"notifiers", 0}}));
}

INSTANTIATE_TEST_SUITE_P(E2E, ImageUnloadable,
                         testing::Values(UnloadableCase{"DirectModeAlreadyOn", true, ""},
                                         UnloadableCase{"RunnerSwitchedDirectModeOn", false,
                                                        std::string(">>DerudiZivu Enable/Disable<<\n") +
                                                            kVendorLine +
                                                            "ZOROVO DerudiZivu VR DISABLED successfully.\n"}),
                         [](const testing::TestParamInfo<UnloadableCase>& info) { return info.param.name; });

struct Shape {
    const char* name;
    uint32_t width, height;
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

class ImageDump : public testing::TestWithParam<Shape> {};

// No pixel centre of the 320 x 400 halves falls on a texel edge of these pictures, so point sampling
// gives one answer for every pixel.
TEST_P(ImageDump, PictureFillsBothHalvesEdgeToEdge) {
    const Shape& shape = GetParam();
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    writeBmp(sim.dir.file("picture.bmp"), shape.width, shape.height, distinct);
    const ProcessResult result = runInFolder(sim, {"-image", "picture.bmp", "2"}, {{4, "q\n"}});
    EXPECT_EQ(result.out, "Dumping frame\n" + start() + kMenu + kFinished);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(sim.debugLog), "");

    const Bitmap dump = readDump(sim.dir.file("frame_dump.bmp"));
    ASSERT_EQ(dump.width, kWidth);
    ASSERT_EQ(dump.height, kHeight);
    const uint32_t half = kWidth / 2;
    int wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Rgb8 expected = distinct((x % half) * shape.width / half, y * shape.height / kHeight);
            wrong += dump.at(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(E2E, ImageDump,
                         testing::Values(Shape{"TwiceAsWide", 8, 4}, Shape{"TwiceAsHigh", 4, 8}),
                         [](const testing::TestParamInfo<Shape>& info) { return info.param.name; });

// Types `line` (an F key and its name) and then 1, which turns on the display that is on already: once
// the driver has been asked for that, the console has handed the name to the renderer, and a few frames
// later the worker has taken it.
ProcessResult requestAndQuit(const SimFiles& sim, const std::string& firstPicture, const std::string& line) {
    const auto tool = startInFolder(sim, {"-image", firstPicture});
    EXPECT_TRUE(waitForScanouts(sim, 3));
    tool->send(line + "\n1\n");
    EXPECT_TRUE(waitForOperation(sim, "dmSetDisplayState"));
    EXPECT_TRUE(waitForScanouts(sim, scanoutCount(sim) + 4));
    tool->send("q\n");
    return tool->finish();
}

TEST(ImageTest, FKeyShowsTheNamedPictureFromTheNextFrameOn) {
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string red = picture(sim, "red.bmp", kRed);
    picture(sim, "blue.bmp", kBlue);
    const ProcessResult result = requestAndQuit(sim, red, "Fblue.bmp");
    EXPECT_EQ(result.out,
              start() + kMenu + "you requested file: blue.bmp\n" + kMenu + kMenu + kMenu + kFinished);
    EXPECT_EQ(result.err, "");

    // Red frames, then blue ones: one switch.
    const std::vector<std::string> crcs = scanoutCrcs(traceEntries(sim));
    ASSERT_GE(crcs.size(), 7u);
    const std::string redCrc = crcs.front(), blueCrc = crcs.back();
    EXPECT_NE(redCrc, blueCrc);
    const auto firstBlue = std::find(crcs.begin(), crcs.end(), blueCrc);
    EXPECT_TRUE(std::all_of(crcs.begin(), firstBlue, [&](const std::string& c) { return c == redCrc; }));
    EXPECT_TRUE(std::all_of(firstBlue, crcs.end(), [&](const std::string& c) { return c == blueCrc; }));
}

TEST(ImageTest, RequestsWhilePausedLoadOnlyTheLastOnResumeAndOnlyOnce) {
    const std::string blueCrc = crcShowing(kBlue);
    ASSERT_FALSE(blueCrc.empty());
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const std::string red = picture(sim, "red.bmp", kRed);
    picture(sim, "blue.bmp", kBlue);

    const auto tool = startInFolder(sim, {"-image", red});
    ASSERT_TRUE(waitForScanouts(sim, 3));
    // Blanked rather than off: the frame presented just before still latches, so no present times out.
    tool->send("3\n");
    ASSERT_TRUE(waitForOperation(sim, "dmSetDisplayState"));
    // The frame under way when the key came finishes before the worker sees the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Had the first name been loaded, its failure line would show. The unblank comes after both.
    tool->send("Fmissing.bmp\nFblue.bmp\n4\n");
    ASSERT_TRUE(waitForOperation(sim, "dmSetDisplayState", 2));
    ASSERT_TRUE(waitForScanouts(sim, scanoutCount(sim) + 4));
    // Taken once: the file changing under the same name is not loaded again.
    picture(sim, "blue.bmp", kGreen);
    ASSERT_TRUE(waitForScanouts(sim, scanoutCount(sim) + 4));
    tool->send("q\n");
    const ProcessResult result = tool->finish();

    EXPECT_EQ(result.out, start() + kMenu + kMenu + kMenu + "you requested file: missing.bmp\n" + kMenu +
                              "you requested file: blue.bmp\n" + kMenu + kMenu + kMenu + kFinished);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(scanoutCrcs(traceEntries(sim)).back(), blueCrc);
}

struct BadRequest {
    const char* name;
    std::string line;    // typed after the F
    std::string echoed;  // what the console prints for it
    std::string errPattern;
};

void PrintTo(const BadRequest& c, std::ostream* os) {
    *os << c.name;
}

class ImageBadRequest : public testing::TestWithParam<BadRequest> {};

TEST_P(ImageBadRequest, KeepsThePreviousPictureAndTheTestRunning) {
    const BadRequest& c = GetParam();
    SimFiles sim;
    sim.setConfig(sceneConfig(kWidth, kHeight).dump());
    const ProcessResult result = requestAndQuit(sim, picture(sim, "red.bmp", kRed), "F" + c.line);
    EXPECT_EQ(result.out, start() + kMenu + c.echoed + kMenu + kMenu + kMenu + kFinished);
    EXPECT_TRUE(matches(result.err, c.errPattern)) << result.err;
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> crcs = scanoutCrcs(traceEntries(sim));
    ASSERT_GE(crcs.size(), 7u);
    EXPECT_THAT(crcs, testing::Each(crcs.front()));
}

const std::string k127(127, 'x');
const std::string k128(128, 'x');

INSTANTIATE_TEST_SUITE_P(
    E2E, ImageBadRequest,
    testing::Values(
        // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
        BadRequest{
            "MissingFile", "nope.bmp", "you requested file: nope.bmp\n",
            "Failure result -2147024894 in function D3D12RenderImage::UpdateImageTexture at line [0-9]+\n"},
        BadRequest{"EmptyName", "", "you requested file: \n", kUpdateFailure},
        // The longest name that fits is requested; one more character and nothing is.
        BadRequest{"NameOf127Characters", k127, "you requested file: " + k127 + "\n", kUpdateFailure},
        BadRequest{"NameOf128Characters", k128, "",
                   "derudiZivuImage: File name longer than 127 characters; no file requested\\.\n"}),
    [](const testing::TestParamInfo<BadRequest>& info) { return info.param.name; });

}  // namespace
