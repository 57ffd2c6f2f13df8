// The direct-mode setting: persisted in the state file across driver instances, deferred by
// rebootRequired, and robust to a corrupt or unwritable state file.
#include "DriverOptions.h"
#include "SimTestSupport.h"
#include "Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace simtest;

namespace {

TEST(SimDirectMode, SettingOutlastsTheDriverThroughTheStateFile) {
    DriverHarness sim;
    {
        std::unique_ptr<sim::Driver> first = sim.MakeDriver();
        EXPECT_THAT(ListedIds(*first), testing::ElementsAre(kDefaultDisplayId))
            << "fresh state: configured vendors";
        ASSERT_EQ(first->DmDisable(kVendor, 0), 0);
        EXPECT_THAT(ListedIds(*first), testing::IsEmpty());
    }
    ASSERT_TRUE(std::filesystem::exists(sim.statePath)) << "folders created on the way";
    EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)), json::parse(R"({"enabledVendors": []})"));

    std::unique_ptr<sim::Driver> second = sim.MakeDriver();
    EXPECT_THAT(ListedIds(*second), testing::IsEmpty());
    ASSERT_EQ(second->DmEnable(kVendor, 0), 0);
    ASSERT_EQ(second->DmEnable(0x1234, 0), 0);
    ASSERT_EQ(second->DmEnable(kVendor, 0), 0) << "enabling twice is harmless";
    EXPECT_THAT(ListedIds(*second), testing::ElementsAre(kDefaultDisplayId));
    EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)),
              json::parse(R"({"enabledVendors": ["0x5a3b", "0x1234"]})"));

    std::unique_ptr<sim::Driver> third = sim.MakeDriver();
    EXPECT_THAT(ListedIds(*third), testing::ElementsAre(kDefaultDisplayId));
    EXPECT_FALSE(std::filesystem::exists(sim.statePath + ".tmp." + std::to_string(getpid())));
    EXPECT_TRUE(sim.reports().empty());
}

TEST(SimDirectMode, RebootRequiredSavesTheChangeForTheNextProcess) {
    DriverHarness sim(json{{"directMode", {{"rebootRequired", true}}}});
    std::unique_ptr<sim::Driver> first = sim.MakeDriver();
    EXPECT_EQ(first->DmDisable(kVendor, 0), sim::kStatusRebootRequired);
    EXPECT_THAT(ListedIds(*first), testing::ElementsAre(kDefaultDisplayId)) << "not before the reboot";

    std::unique_ptr<sim::Driver> afterReboot = sim.MakeDriver();
    EXPECT_THAT(ListedIds(*afterReboot), testing::IsEmpty());
    EXPECT_EQ(afterReboot->DmEnable(kVendor, 0), sim::kStatusRebootRequired);
    EXPECT_THAT(ListedIds(*afterReboot), testing::IsEmpty());
    EXPECT_THAT(ListedIds(*sim.MakeDriver()), testing::ElementsAre(kDefaultDisplayId));
}

TEST(SimDirectMode, CorruptStateIsReportedOnceAndTreatedAsFresh) {
    const char* corrupt[] = {"{not json", "[]", R"({"enabledVendors": "all"})", R"({"enabledVendors": [-1]})",
                             R"({"enabledVendors": ["0xZZ"]})"};
    for (const char* text : corrupt) {
        DriverHarness sim;
        std::filesystem::create_directories(std::filesystem::path(sim.statePath).parent_path());
        vrdtest::writeFile(sim.statePath, text);
        sim::Driver& driver = sim.driver();
        EXPECT_THAT(ListedIds(driver), testing::ElementsAre(kDefaultDisplayId)) << text;
        ASSERT_EQ(sim.reports().size(), 1u) << text;
        EXPECT_THAT(sim.reports()[0],
                    testing::StartsWith("zvapi-sim: " + sim.statePath + ": state file ignored ("));
        ASSERT_EQ(driver.DmEnable(0x1234, 0), 0);
        EXPECT_EQ(sim.reports().size(), 1u);
        EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)),
                  json::parse(R"({"enabledVendors": ["0x5a3b", "0x1234"]})"))
            << "replaced by a good one";
    }
}

TEST(SimDirectMode, UnwritableStateFailsTheSwitchAndChangesNothing) {
    DriverHarness sim;
    vrdtest::writeFile(sim.dir.file("file"), "");
    sim.statePath = sim.dir.file("file/state.json");  // its folder is a file
    sim::Driver& driver = sim.driver();
    EXPECT_EQ(driver.DmDisable(kVendor, 0), sim::kStatusError);
    EXPECT_THAT(ListedIds(driver), testing::ElementsAre(kDefaultDisplayId));
}

TEST(SimDirectMode, StatePathFollowsTheEnvironment) {
    using Vars = std::map<std::string, std::string>;
    struct Case {
        Vars vars;
        std::string path;
    };
    const Case cases[] = {
        {{{"ZVAPI_SIM_STATE", "/x/s.json"}, {"XDG_STATE_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/x/s.json"},
        {{{"XDG_STATE_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/zvapi-sim/state.json"},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/state/zvapi-sim/state.json"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/state/zvapi-sim/state.json"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.vars.find(name);
            return it == c.vars.end() ? std::nullopt : std::optional(it->second);
        };
        EXPECT_EQ(sim::DriverOptions::ResolveStatePath(env), c.path);
    }
}

}  // namespace
