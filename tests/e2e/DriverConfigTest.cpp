// A malformed driver configuration: one line naming the file and the fault, then the tool's own
// failure line, and no crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

struct BadConfigCase {
    const char* name;
    // The configuration file's exact text, kept as a string and not as json so that a case can
    // hold text that does not parse.
    std::string text;
    std::string where;  // what the driver's line must point at
};

// Starts from a configuration with one display and applies a single change, so the driver's
// complaint can be traced to that change. The result is dumped to text because the cases store
// text.
std::string validConfigWith(const std::function<void(json&)>& change) {
    json config = configJson(json::array({displayJson(0x6001, loadEdidFixture("picovr-128"))}));
    change(config);
    return config.dump();
}

// Test listings show the case by its name.
void PrintTo(const BadConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class BadDriverConfig : public testing::TestWithParam<BadConfigCase> {};

TEST_P(BadDriverConfig, IsReportedOnceAndTheToolFailsCleanly) {
    const BadConfigCase& c = GetParam();
    SimFiles sim;
    sim.setConfig(c.text);
    const ProcessResult result = runProcess(toolPath(), {"-enum_disp"}, sim.env());
    EXPECT_EQ(result.exitCode, 0);
    // The output ends after the vendor line: the "DM-enabled displays:" heading must not appear
    // when the configuration is rejected.
    EXPECT_EQ(result.out, ">>DerudiZivu Display Enumeration<<\n  Using default vendorId: 0x5a3b\n");
    const auto lineEnd = result.err.find('\n');
    // Stops the test if there is no line end. Otherwise lineEnd + 1 would wrap to 0 and the check
    // of the tool's line would run on the whole text.
    ASSERT_NE(lineEnd, std::string::npos) << result.err;
    const std::string driverLine = result.err.substr(0, lineEnd);
    EXPECT_THAT(driverLine, testing::HasSubstr(sim.config));
    EXPECT_THAT(driverLine, testing::HasSubstr(c.where));
    // MatchesRegex must match all that is left, so a second line from the driver would fail here.
    // The error number is left open; just its hex form is checked.
    EXPECT_THAT(result.err.substr(lineEnd + 1),
                testing::MatchesRegex(
                    "derudiZivuEnumDisplays: Failed to query for displayIds with error=0x[0-9a-f]+\n"));
}

// A text that does not parse has no place inside the document to name, so its line must contain
// "parse". The other cases expect the JSON pointer of the bad value, for example /displays/0/modes
// when the modes are a string. "00fff" has five digits, which cannot form whole bytes.
INSTANTIATE_TEST_SUITE_P(E2E, BadDriverConfig,
                         testing::Values(BadConfigCase{"NotJson", "{\"displays\": [", "parse"},
                                         BadConfigCase{"WrongType", validConfigWith([](json& c) {
                                                           c["displays"][0]["modes"] = "many";
                                                       }),
                                                       "/displays/0/modes"},
                                         BadConfigCase{"UnknownOperation", validConfigWith([](json& c) {
                                                           c["faults"] =
                                                               json::array({faultJson("dmFrobnicate", -5)});
                                                       }),
                                                       "/faults/0/op"},
                                         BadConfigCase{"OddLengthEdid", validConfigWith([](json& c) {
                                                           c["displays"][0]["edid"] = "00fff";
                                                       }),
                                                       "/displays/0/edid"}),
                         [](const testing::TestParamInfo<BadConfigCase>& info) { return info.param.name; });

TEST(DriverConfig, MissingFileIsReported) {
    SimFiles sim;
    auto env = sim.env();
    // Set on a copy of the environment, after sim.env() has filled it, so that it replaces any
    // path given there. The test never creates this file.
    env["ZVAPI_SIM_CONFIG"] = sim.dir.file("absent.json");
    const ProcessResult result = runProcess(toolPath(), {"-enum_disp"}, env);
    EXPECT_THAT(result.err, testing::HasSubstr(sim.dir.file("absent.json")));
    EXPECT_THAT(result.err, testing::HasSubstr("derudiZivuEnumDisplays: Failed to query for displayIds"));
}

}  // namespace
