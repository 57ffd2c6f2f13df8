// -enum_mode on a display without modes; the listing cases live in console_cases.json.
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
    first["modes"] = json::array(
        {modeJson(2160, 1200, 90, 1, 21, 1250, 0), modeJson(1440, 1600, 90000, 1001, 113, 1650, 1)});
    json second = displayJson(0x4002, edid);
    second["modes"] = json::array({modeJson(2880, 1600, 120, 1, 32, 1700, 2)});
    second["modeInfoVersions"] = json::array({1});
    return configJson(json::array({first, second}));
}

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
