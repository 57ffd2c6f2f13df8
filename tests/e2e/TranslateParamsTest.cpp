// translateParams: from the operator's indices and DSC words to the display, mode and surface format.
#include <gtest/gtest.h>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

// A separate program from the tool: its "translate" command prints a summary line in brackets
// after whatever translateParams itself printed.
std::string harnessPath() {
    return std::string(VRD_BIN_DIR) + "/tool_harness";
}

// Display 0x8001 offers every mapped format plus an unknown one; 0x8002 speaks version-1 records only.
json translateConfig() {
    const auto edid = loadEdidFixture("picovr-128");
    json first = displayJson(0x8001, edid);
    // The position in this list is the mode index that the tests pass, 0 to 5, and the table in
    // MapsEveryModeFormat follows the same order. Index 5, with format 20, is the unknown one.
    first["modes"] = json::array({modeJson(2160, 1200, 90, 1, 21, 1250, 0), modeJson(2160, 1200, 90, 1, 22),
                                  modeJson(1440, 1600, 90, 1, 31), modeJson(2880, 1600, 90, 1, 32),
                                  modeJson(2160, 1200, 90, 1, 113), modeJson(640, 480, 60, 1, 20)});
    json second = displayJson(0x8002, edid);
    second["modes"] = json::array({modeJson(1080, 1200, 75, 1, 22, 1300, 1)});
    // With version 1 as the only one listed, the version-2 list query cannot succeed for this
    // display and translateParams has to fall back.
    second["modeInfoVersions"] = json::array({1});
    // The order here sets the display index: 0 is 0x8001 and 1 is 0x8002.
    return configJson(json::array({first, second}));
}

// The listing of the first mode of the first display, shared by the cases that select "0 0". It is
// printed before the DSC words are checked, so the cases with a bad DSC word expect it too.
const std::string kDisplay0Mode0 =
    "  Using the following display and mode:\n"
    "\n    display: [0]\n"
    "        displayId: 0x8001 \n"
    "\n    mode: [0]\n"
    "        width:       2160\n"
    "        height:      1200\n"
    "        format:      21\n"
    "        refreshrate: 90 1\n"
    "        scanline:    1250\n"
    "        scaling:     0\n\n";

// One command line for the harness with the exact text expected on both streams. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct TranslateCase {
    const char* name;
    // What follows "translate": display index, mode index and, if given, DSC version, slice count
    // and output bits per pixel.
    std::vector<std::string> args;
    std::string out;
    std::string err;
};

// Test listings show the case by its name.
void PrintTo(const TranslateCase& c, std::ostream* os) {
    *os << c.name;
}

class TranslateParams : public testing::TestWithParam<TranslateCase> {};

// Both streams are compared whole, so an extra or missing line fails the case as much as a wrong
// value does.
TEST_P(TranslateParams, PrintsAndFillsTheRecords) {
    const TranslateCase& c = GetParam();
    SimFiles sim;
    sim.setConfig(translateConfig().dump());
    std::vector<std::string> args{"translate"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(harnessPath(), args, sim.env());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // The harness exits with 0 for a rejected selection as well; the outcome is in the result
    // field of its summary line.
    EXPECT_EQ(result.exitCode, 0);
}

// The same message serves for a display index and for a mode index out of range; how much of the
// summary is filled in tells the two apart.
const std::string kNoSelection =
    "translateParams: No display and/or mode found for the specified selection(s).\n";

// The dsc field lists the enabled flag, version, slice count and output bits per pixel, and shows
// how far a rejected call got. A bad version leaves 1,0x0,0,0, while a bad slice count leaves
// 1,0x11,0,0 because the version was accepted before it. Mode index 6 is the first one past the
// six modes: the display id is filled in and the rest stays zero. Display index 2 is past both
// displays, so even the id is zero. The listing gives the version in decimal, so 0x12 reads 18,
// and 0x100 bits per pixel read 256.
INSTANTIATE_TEST_SUITE_P(
    E2E, TranslateParams,
    testing::Values(
        TranslateCase{"WithoutDsc",
                      {"0", "0"},
                      kDisplay0Mode0 + "\n    DSC: Disabled\n" +
                          "[result=1 displayId=0x8001 version=0x20030 size=2160x1200 format=21 dxgi=87 "
                          "dsc=0,0x0,0,0]\n",
                      ""},
        TranslateCase{"WithDsc",
                      {"0", "0", "0x11", "4", "128"},
                      kDisplay0Mode0 + "\n    DSC: Enabled\n"
                                       "        Version:     17\n"
                                       "        Slice count: 4\n"
                                       "        Output BPP:  128\n"
                                       "[result=1 displayId=0x8001 version=0x20030 size=2160x1200 format=21 "
                                       "dxgi=87 dsc=1,0x11,4,128]\n",
                      ""},
        TranslateCase{"DscVersion12",
                      {"0", "0", "0x12", "8", "0x100"},
                      kDisplay0Mode0 + "\n    DSC: Enabled\n"
                                       "        Version:     18\n"
                                       "        Slice count: 8\n"
                                       "        Output BPP:  256\n"
                                       "[result=1 displayId=0x8001 version=0x20030 size=2160x1200 format=21 "
                                       "dxgi=87 dsc=1,0x12,8,256]\n",
                      ""},
        TranslateCase{"ZeroSliceCountMeansNoDsc",
                      {"0", "0", "0x11", "0", "128"},
                      kDisplay0Mode0 + "\n    DSC: Disabled\n" +
                          "[result=1 displayId=0x8001 version=0x20030 size=2160x1200 format=21 dxgi=87 "
                          "dsc=0,0x0,0,0]\n",
                      ""},
        TranslateCase{"BadDscVersionIsReported",
                      {"0", "0", "1", "4", "128"},
                      kDisplay0Mode0 + "[result=0 displayId=0x8001 version=0x20030 size=2160x1200 format=21 "
                                       "dxgi=87 dsc=1,0x0,0,0]\n",
                      "translateParams: DSC version 0x1 is not supported; use 0x11 or 0x12.\n"},
        TranslateCase{"BadSliceCountIsReported",
                      {"0", "0", "0x11", "3", "128"},
                      kDisplay0Mode0 + "[result=0 displayId=0x8001 version=0x20030 size=2160x1200 format=21 "
                                       "dxgi=87 dsc=1,0x11,0,0]\n",
                      "translateParams: DSC slice count 3 is not supported; use 1, 2, 4 or 8.\n"},
        TranslateCase{"ModeIndexEqualToModeCount",
                      {"0", "6"},
                      "[result=0 displayId=0x8001 version=0x0 size=0x0 format=0 dxgi=0 dsc=0,0x0,0,0]\n",
                      kNoSelection},
        TranslateCase{"DisplayIndexPastTheList",
                      {"2", "0"},
                      "[result=0 displayId=0x0 version=0x0 size=0x0 format=0 dxgi=0 dsc=0,0x0,0,0]\n",
                      kNoSelection},
        TranslateCase{
            "VersionOneRecordsCarryNoVersionWord",
            {"1", "0"},
            "translateParams: Using version 1 for ZV_DIRECT_MODE_INFO\n"
            "  Using the following display and mode:\n"
            "\n    display: [1]\n"
            "        displayId: 0x8002 \n"
            "\n    mode: [0]\n"
            "        width:       1080\n"
            "        height:      1200\n"
            "        format:      22\n"
            "        refreshrate: 75 1\n"
            "        scanline:    1300\n"
            "        scaling:     1\n\n"
            "\n    DSC: Disabled\n"
            "[result=1 displayId=0x8002 version=0x0 size=1080x1200 format=22 dxgi=88 dsc=0,0x0,0,0]\n",
            ""}),
    [](const testing::TestParamInfo<TranslateCase>& info) { return info.param.name; });

// Each mode format maps to its surface format; anything else is unknown.
TEST(TranslateParams, MapsEveryModeFormat) {
    // Pairs of mode format and expected surface format, indexed by mode. The last pair expects 0
    // for the format without a mapping.
    const std::pair<int, int> expected[] = {{21, 87}, {22, 88}, {31, 24}, {32, 28}, {113, 10}, {20, 0}};
    SimFiles sim;
    sim.setConfig(translateConfig().dump());
    // The bound must match both the pairs above and the modes of display 0; a new format needs an
    // entry in each.
    for (int mode = 0; mode < 6; ++mode) {
        const ProcessResult result =
            runProcess(harnessPath(), {"translate", "0", std::to_string(mode)}, sim.env());
        // The two fields side by side occur only in the summary line, as the listing writes
        // "format:" with spaces. The trailing space makes the number match in full, so an expected
        // 10 does not accept 100.
        const std::string summary = "format=" + std::to_string(expected[mode].first) +
                                    " dxgi=" + std::to_string(expected[mode].second) + " ";
        EXPECT_NE(result.out.find(summary), std::string::npos) << result.out;
    }
}

// Faults to put into the simulated driver and the one line on standard error that they must lead
// to.
struct DriverFailureCase {
    const char* name;
    json faults;
    std::string err;
};

// Test listings show the case by its name.
void PrintTo(const DriverFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class TranslateParamsDriverFailure : public testing::TestWithParam<DriverFailureCase> {};

// A failed display enumeration, count query or version-2 list query ends the selection with one line
// naming the query and the status.
TEST_P(TranslateParamsDriverFailure, FailsWithOneLine) {
    json config = translateConfig();
    // Only the faults differ from the configuration that the successful cases use, so a failure
    // here comes from the injected status.
    config["faults"] = GetParam().faults;
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runProcess(harnessPath(), {"translate", "0", "0"}, sim.env());
    EXPECT_EQ(result.err, GetParam().err);
    // rfind with position 0 tests for a prefix. The summary has to come first, which also shows
    // that no display or mode was listed before the failure.
    EXPECT_EQ(result.out.rfind("[result=0 ", 0), 0u) << result.out;
}

// The last argument of faultJson picks the call that fails: the first dmGetModes asks for the
// count and the second for the list. The status is printed as 32-bit two's complement, so -6 reads
// 0xfffffffa.
INSTANTIATE_TEST_SUITE_P(
    E2E, TranslateParamsDriverFailure,
    testing::Values(
        DriverFailureCase{"Enumeration", json::array({faultJson("dmEnumDisplays", -5)}),
                          "translateParams: Failed to query for displayIds with error=0xfffffffb\n"},
        DriverFailureCase{"ModeCount", json::array({faultJson("dmGetModes", -5, 1)}),
                          "translateParams: Failed to query for mode count with error=0xfffffffb\n"},
        DriverFailureCase{"ModeList", json::array({faultJson("dmGetModes", -6, 2)}),
                          "translateParams: Failed to query for mode descriptions with error=0xfffffffa\n"}),
    [](const testing::TestParamInfo<DriverFailureCase>& info) { return info.param.name; });

// Covers the retry with version-1 records when that query fails too, on a display that otherwise
// answers version 2.
TEST(TranslateParams, VersionOneFallbackFailureIsReported) {
    json config = translateConfig();
    // A -9 on the second call leads to a third one, whereas the -6 of the ModeList case ends the
    // selection at once. The third call then fails with -5.
    config["faults"] = json::array({faultJson("dmGetModes", -9, 2), faultJson("dmGetModes", -5, 3)});
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runProcess(harnessPath(), {"translate", "0", "0"}, sim.env());
    // The status reported is that of the retry, -5 as 0xfffffffb, and not the -9 that caused it,
    // which would read 0xfffffff7.
    EXPECT_EQ(result.err, "translateParams: Failed to query for mode descriptions with error=0xfffffffb\n");
    // As the summary comes first, the line about using version 1 was not printed either; it
    // appears only when the retry succeeds.
    EXPECT_EQ(result.out.rfind("[result=0 ", 0), 0u) << result.out;
}

}  // namespace
