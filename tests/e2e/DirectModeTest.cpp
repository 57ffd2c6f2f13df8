// -enable and -disable: the persisted direct-mode setting, the reboot notice and failures.
#include <gtest/gtest.h>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

// Expected text is compared as a whole, so this banner must match to the byte. Its vendor line
// holds for runs without DM_VENDOR_ID; a run that sets it prints another line and spells out its
// own text.
const std::string kBanner =
    ">>DerudiZivu Enable/Disable<<\n"
    "  Using default vendorId: 0x5a3b\n";
const std::string kNoDisplays =
    "derudiZivuEnumDisplays: No DM-enabled displays found. Ensure Direct Mode is enabled.\n";

// Starts a fresh process per call. Calls given the same SimFiles share one simulated driver state,
// which is how a later run can see what an earlier one switched.
ProcessResult run(const SimFiles& sim, const std::string& command) {
    return runProcess(toolPath(), {command}, sim.env());
}

// The setting outlasts each process: disable hides the display from the next run, enable brings it back.
TEST(DirectMode, PersistsAcrossProcesses) {
    SimFiles sim;
    ProcessResult result = run(sim, "-disable");
    EXPECT_EQ(result.out, kBanner + "ZOROVO DerudiZivu VR DISABLED successfully.\n");
    EXPECT_EQ(result.err, "");

    // The success line alone would not prove that anything was stored, so a separate process has
    // to look for the display.
    result = run(sim, "-enum_disp");
    EXPECT_EQ(result.err, kNoDisplays);

    result = run(sim, "-enable");
    EXPECT_EQ(result.out, kBanner + "ZOROVO DerudiZivu VR ENABLED successfully.\n");
    EXPECT_EQ(result.err, "");

    result = run(sim, "-enum_disp");
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("    display: [0]\n"), std::string::npos) << result.out;
}

TEST(DirectMode, OnlyTheSelectedVendorIsSwitched) {
    SimFiles sim;
    auto env = sim.env();
    env["DM_VENDOR_ID"] = "0x1234";
    ProcessResult result = runProcess(toolPath(), {"-disable"}, env);
    EXPECT_EQ(result.out,
              ">>DerudiZivu Enable/Disable<<\n"
              "  Using environment vendorId: 0x1234\n"
              "ZOROVO DerudiZivu VR DISABLED successfully.\n");
    // This run goes back to the default vendor. Its empty error output shows that the display is
    // still found, although the disable for 0x1234 reported success.
    result = run(sim, "-enum_disp");
    EXPECT_EQ(result.err, "");
}

// A driver configured to need a reboot still changes the setting.
TEST(DirectMode, RebootRequiredStillSwitches) {
    json config = configJson(json::array({displayJson(0x5001, loadEdidFixture("picovr-128"))}));
    config["directMode"]["rebootRequired"] = true;
    SimFiles sim;
    sim.setConfig(config.dump());
    ProcessResult result = run(sim, "-disable");
    // The reboot notice comes between the banner and the success line and does not replace the
    // latter.
    EXPECT_EQ(result.out, kBanner +
                              "Disabling the DerudiZivu requires a reboot to complete the operation\n"
                              "ZOROVO DerudiZivu VR DISABLED successfully.\n");
    result = run(sim, "-enum_disp");
    EXPECT_EQ(result.err, kNoDisplays);
}

}  // namespace
