// The hot-plug and HDCP callbacks: scripted driver events reach them on the driver's thread.
#include <gtest/gtest.h>

#include "support/EdidFixtures.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;

namespace {

// These tests run a separate harness program and not the tool itself; its last line of output
// reports the result and the rendering state.
std::string harnessPath() {
    return std::string(VRD_BIN_DIR) + "/tool_harness";
}

// The display is an index into the configuration's display list, not an identifier: 0 stands for
// 0x9001 and 1 for 0x9002. What the value means depends on the type; the HDCP events print it.
json event(const std::string& type, int display, int value, int afterMs) {
    return json{{"type", type}, {"display", display}, {"value", value}, {"afterMs", afterMs}};
}

// Both displays have the same EDID and differ in their identifiers, so a callback can tell them
// apart by identifier alone.
json twoDisplaysWithEvents(const json& events) {
    const auto edid = loadEdidFixture("picovr-128");
    json config = configJson(json::array({displayJson(0x9001, edid), displayJson(0x9002, edid)}));
    config["events"] = events;
    return config;
}

// Unplug and plug pause and resume rendering; HDCP values print signed and in hex; the other
// display's events print nothing.
TEST(EventCallbacks, PrintTheirLinesAndFollowHotPlug) {
    SimFiles sim;
    sim.setConfig(
        twoDisplaysWithEvents(json::array({event("unplug", 0, 0, 50), event("hdcpLinkFailed", 0, -1, 100),
                                           event("hdcpStatus", 0, 255, 150), event("unplug", 1, 0, 200),
                                           event("hdcpStatus", 1, 7, 220), event("plug", 0, 1, 250)}))
            .dump());
    const ProcessResult result = runProcess(harnessPath(), {"events", "0x9001", "all", "2"}, sim.env());
    // The four events of display 0 give four lines in the order of their times, with -1 printed
    // signed and 255 as 0xff. The unplug and the plug are the two transitions, and as the plug
    // comes last, paused ends at 0. The events of display 1 at 200 and 220 ms leave no line and no
    // transition.
    EXPECT_EQ(result.out,
              "\n~~Detected disconnection on displayId=0x9001~~\n"
              "\n~~HDCP Link Error -1 on displayId=0x9001~~\n"
              "\n~~HDCP Status 0xff on displayId=0x9001~~\n"
              "\n~~Detected connection on displayId=0x9001~~\n"
              "[hr=0x0 transitions=2 paused=0 registered=1 cleared=1]\n");
    EXPECT_EQ(result.err, "");

    // Every registration was given back: the driver reports no leaked registration.
    const auto lines = readLines(sim.trace);
    ASSERT_FALSE(lines.empty());
    // The driver's summary is the last line of the trace, so it can be read without searching.
    const json summary = json::parse(lines.back());
    EXPECT_EQ(summary.at("summary").at("leaks").at("registrations"), 0) << lines.back();
}

TEST(EventCallbacks, AnotherDisplaysUnplugLeavesRenderingAlone) {
    SimFiles sim;
    sim.setConfig(twoDisplaysWithEvents(json::array({event("unplug", 1, 0, 30)})).dump());
    const ProcessResult result = runProcess(harnessPath(), {"events", "0x9001", "hotplug", "0"}, sim.env());
    // The unplug belongs to 0x9002 while the harness watches 0x9001, so neither a message nor a
    // transition may show.
    EXPECT_EQ(result.out, "[hr=0x0 transitions=0 paused=0 registered=1 cleared=1]\n");
}

struct RegistrationFailureCase {
    const char* name;
    // Counts from 1 in the order of registration: hot plug, HDCP link failure, HDCP status.
    int failingCall;
    std::string err;
};

// Test listings show the case by its name.
void PrintTo(const RegistrationFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class EventRegistrationFailure : public testing::TestWithParam<RegistrationFailureCase> {};

// The first failing registration is reported and ends the sequence; the ones before it stay and are
// still given back.
TEST_P(EventRegistrationFailure, StopsAtTheFailingRegistration) {
    const RegistrationFailureCase& c = GetParam();
    json config = twoDisplaysWithEvents(json::array());
    config["faults"] = json::array({faultJson("zvRegisterEventCallback", -5, c.failingCall)});
    SimFiles sim;
    sim.setConfig(config.dump());
    const ProcessResult result = runProcess(harnessPath(), {"events", "0x9001", "all", "0"}, sim.env());
    EXPECT_EQ(result.err, c.err);
    // The printed registered value is a flag, not a count: when the third call fails, two
    // registrations exist and it still shows 1. It is 0 only when the first call fails. The result
    // 0x80004005 is E_FAIL, not the driver's own status.
    EXPECT_EQ(result.out, "[hr=0x80004005 transitions=0 paused=0 registered=" +
                              std::string(c.failingCall > 1 ? "1" : "0") + " cleared=1]\n");
    // The harness prints no count, so the registrations are counted from the driver's trace.
    // Status 0 means success, and an entry without a status falls back to -1 and is not counted.
    int registered = 0;
    int unregistered = 0;
    for (const std::string& line : readLines(sim.trace)) {
        const json entry = json::parse(line);
        if (entry.value("op", "") == "zvRegisterEventCallback" && entry.value("status", -1) == 0)
            ++registered;
        if (entry.value("op", "") == "zvUnregisterEventCallback" && entry.value("status", -1) == 0)
            ++unregistered;
    }
    // With failingCall 3, two registrations succeed and two are given back. A further attempt
    // after the failure would raise the first number if it succeeded.
    EXPECT_EQ(registered, c.failingCall - 1);
    EXPECT_EQ(unregistered, registered);
}

// The expected texts differ in spacing: the two HDCP messages have two blanks after "for", the
// hot-plug message has one. The comparison is exact, so the difference must be kept.
INSTANTIATE_TEST_SUITE_P(
    E2E, EventRegistrationFailure,
    testing::Values(
        RegistrationFailureCase{"HotPlug", 1,
                                "derudiZivuRegisterEventCallbacks: Failed to Register Callback for "
                                "ZV_EVENT_TYPE_HOTPLUG_UNPLUG. Error: 0xfffffffb\n"},
        RegistrationFailureCase{"HdcpLinkFailed", 2,
                                "derudiZivuRegisterEventCallbacks: Failed to Register Callback for  "
                                "ZV_EVENT_TYPE_HDCP_LINK_FAILED. Error: 0xfffffffb\n"},
        RegistrationFailureCase{"HdcpStatus", 3,
                                "derudiZivuRegisterEventCallbacks: Failed to Register Callback for  "
                                "ZV_EVENT_TYPE_HDCP_STATUS. Error: 0xfffffffb\n"}),
    [](const testing::TestParamInfo<RegistrationFailureCase>& info) { return info.param.name; });

}  // namespace
