// -enum_mode: a display's modes, the version-1 fallback and the failure lines.
#include <gtest/gtest.h>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

const std::string kHeader =
    ">>DerudiZivu Display Mode Enumeration<<\n"
    "  Using default vendorId: 0x5a3b\n";

// Two displays: 0x4001 with two modes, 0x4002 (version-1 records only) with one.
json twoDisplayConfig() {
    const auto edid = loadEdidFixture("picovr-128");
    json first = displayJson(0x4001, edid);
    first["modes"] = json::array({modeJson(2160, 1200, 90, 1, 21, 1250, 0), modeJson(1440, 1600, 90000, 1001, 113, 1650, 1)});
    json second = displayJson(0x4002, edid);
    second["modes"] = json::array({modeJson(2880, 1600, 120, 1, 32, 1700, 2)});
    second["modeInfoVersions"] = json::array({1});
    return configJson(json::array({first, second}));
}

const std::string kFirstDisplayModes =
    "  Mode descriptions for displayId: 0x4001:\n"
    "\n    mode: [0]\n"
    "        width:       2160\n"
    "        height:      1200\n"
    "        format:      21\n"
    "        refreshrate: 90 1\n"
    "        scanline:    1250\n"
    "        scaling:     0\n"
    "\n    mode: [1]\n"
    "        width:       1440\n"
    "        height:      1600\n"
    "        format:      113\n"
    "        refreshrate: 90000 1001\n"
    "        scanline:    1650\n"
    "        scaling:     1\n";

const std::string kSecondDisplayModes =
    "  Mode descriptions for displayId: 0x4002:\n"
    "\n    mode: [0]\n"
    "        width:       2880\n"
    "        height:      1600\n"
    "        format:      32\n"
    "        refreshrate: 120 1\n"
    "        scanline:    1700\n"
    "        scaling:     2\n";

struct ModeCase {
    const char* name;
    std::string displayWord;
    json faults;
    std::string out;
    std::string err;
};

// Test listings show the case by its name.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeListing : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeListing, PrintsExactText) {
    const ModeCase& c = GetParam();
    json config = twoDisplayConfig();
    config["faults"] = c.faults;
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runProcess(toolPath(), {"-enum_mode", c.displayWord}, sim.env());
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitCode, 0);
}

const std::string kFallbackLine = "derudiZivuEnumModes: Using version 1 for ZV_DIRECT_MODE_INFO\n";

INSTANTIATE_TEST_SUITE_P(
    E2E, ModeListing,
    testing::Values(
        ModeCase{"FirstDisplay", "0", json::array(), kHeader + kFirstDisplayModes, ""},
        ModeCase{"HexIndexSelectsSecondDisplay", "0x1", json::array(), kHeader + kFallbackLine + kSecondDisplayModes,
                 ""},
        ModeCase{"TextIndexSelectsFirstDisplay", "abc", json::array(), kHeader + kFirstDisplayModes, ""},
        ModeCase{"IndexPastTheList", "2", json::array(), kHeader,
                 "derudiZivuEnumModes: No display found for the specified selection.\n"},
        ModeCase{"EnumerationFails", "0", json::array({faultJson("dmEnumDisplays", -5)}), kHeader,
                 "derudiZivuEnumModes: Failed to query for displayIds with error=0xfffffffb\n"},
        ModeCase{"CountQueryFails", "0", json::array({faultJson("dmGetModes", -5, 1)}), kHeader,
                 "derudiZivuEnumModes: Failed to query for mode count with error=0xfffffffb\n"},
        ModeCase{"ListQueryFails", "0", json::array({faultJson("dmGetModes", -124, 2)}), kHeader,
                 "derudiZivuEnumModes: Failed to query for mode descriptions with error=0xffffff84\n"},
        ModeCase{"VersionTwoRefusedByFault", "0", json::array({faultJson("dmGetModes", -9, 2)}),
                 kHeader + kFallbackLine + kFirstDisplayModes, ""},
        ModeCase{"VersionOneFallbackFails", "1", json::array({faultJson("dmGetModes", -5, 3)}), kHeader,
                 "derudiZivuEnumModes: Failed to query for mode descriptions with error=0xfffffffb\n"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(ModeListing, DisplayWithoutModes) {
    json config = twoDisplayConfig();
    config["displays"][0]["modes"] = json::array();
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runProcess(toolPath(), {"-enum_mode", "0"}, sim.env());
    EXPECT_EQ(result.out, kHeader);
    EXPECT_EQ(result.err, "derudiZivuEnumModes: No modes found for the specified displayId.\n");
}

}  // namespace
