// The direct-mode setting: persisted in the state file across driver instances, deferred by
// rebootRequired, and robust to a corrupt or unwritable state file.
#include "sim/driver/DriverOptions.h"
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include <sys/stat.h>

using namespace simtest;

namespace {

// Three drivers in turn share one harness and so one state path; nothing but the file carries the
// setting from one to the next.
TEST(SimDirectMode, SettingOutlastsTheDriverThroughTheStateFile) {
    DriverHarness sim;
    {
        // The inner scope destroys this driver before the file is read, so the checks that follow
        // see what was stored, not what a live driver still holds.
        std::unique_ptr<sim::Driver> first = sim.MakeDriver();
        EXPECT_THAT(ListedIds(*first), testing::ElementsAre(kDefaultDisplayId))
            << "fresh state: configured vendors";
        ASSERT_EQ(first->DmDisable(kVendor, 0), 0);
        EXPECT_THAT(ListedIds(*first), testing::IsEmpty());
    }
    ASSERT_TRUE(std::filesystem::exists(sim.statePath)) << "folders created on the way";
    // Turning off the last vendor stores an empty list rather than no list. The difference
    // matters: with no stored state the configured vendors apply again, and the display would come
    // back for the second driver.
    EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)), json::parse(R"({"enabledVendors": []})"));

    std::unique_ptr<sim::Driver> second = sim.MakeDriver();
    EXPECT_THAT(ListedIds(*second), testing::IsEmpty());
    ASSERT_EQ(second->DmEnable(kVendor, 0), 0);
    ASSERT_EQ(second->DmEnable(0x1234, 0), 0);
    // The stored list is in order of enabling, and this repeated call must not add a second
    // "0x5a3b" to it.
    ASSERT_EQ(second->DmEnable(kVendor, 0), 0) << "enabling twice is harmless";
    EXPECT_THAT(ListedIds(*second), testing::ElementsAre(kDefaultDisplayId));
    EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)),
              json::parse(R"({"enabledVendors": ["0x5a3b", "0x1234"]})"));

    std::unique_ptr<sim::Driver> third = sim.MakeDriver();
    EXPECT_THAT(ListedIds(*third), testing::ElementsAre(kDefaultDisplayId));
    // The temporary name ends in this process's id. Such a file still present after the saves
    // would mean that one was left behind.
    EXPECT_FALSE(std::filesystem::exists(sim.statePath + ".tmp." + std::to_string(getpid())));
    EXPECT_TRUE(sim.reports().empty());
}

TEST(SimDirectMode, RebootRequiredSavesTheChangeForTheNextProcess) {
    DriverHarness sim(json{{"directMode", {{"rebootRequired", true}}}});
    std::unique_ptr<sim::Driver> first = sim.MakeDriver();
    EXPECT_EQ(first->DmDisable(kVendor, 0), sim::kStatusRebootRequired);
    EXPECT_THAT(ListedIds(*first), testing::ElementsAre(kDefaultDisplayId)) << "not before the reboot";

    // A new driver over the same state path plays the process after the reboot. The first driver
    // has already stored the change but still lists the display by its old setting.
    std::unique_ptr<sim::Driver> afterReboot = sim.MakeDriver();
    EXPECT_THAT(ListedIds(*afterReboot), testing::IsEmpty());
    EXPECT_EQ(afterReboot->DmEnable(kVendor, 0), sim::kStatusRebootRequired);
    EXPECT_THAT(ListedIds(*afterReboot), testing::IsEmpty());
    // The temporary driver lives until the end of the full expression, long enough for its
    // displays to be listed.
    EXPECT_THAT(ListedIds(*sim.MakeDriver()), testing::ElementsAre(kDefaultDisplayId));
}

TEST(SimDirectMode, CorruptStateIsReportedOnceAndTreatedAsFresh) {
    // The short texts go from the outside in: not JSON, no object at the top, no list under the
    // key, then list entries that are negative, not hexadecimal or too large for a number.
    const std::string corrupt[] = {
        "{not json", "[]", R"({"enabledVendors": "all"})", R"({"enabledVendors": [-1]})",
        R"({"enabledVendors": ["0xZZ"]})", R"({"enabledVendors": [1e999]})",
        // Nested far too deep to walk, and a value far too long to quote: refused with a short line.
        R"({"enabledVendors": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
        R"({"enabledVendors": [")" + std::string(1 << 20, 'Z') + R"("]})"};
    for (const std::string& text : corrupt) {
        // A new harness for each text gives it its own report list, so exactly one report can be
        // expected every time.
        DriverHarness sim;
        // The folder must be made by hand here, because the bad file has to be in place before
        // sim.driver() is first called.
        std::filesystem::create_directories(std::filesystem::path(sim.statePath).parent_path());
        vrdtest::writeFile(sim.statePath, text);
        sim::Driver& driver = sim.driver();
        EXPECT_THAT(ListedIds(driver), testing::ElementsAre(kDefaultDisplayId)) << text;
        ASSERT_EQ(sim.reports().size(), 1u) << text;
        EXPECT_THAT(sim.reports()[0],
                    testing::StartsWith("zvapi-sim: " + sim.statePath + ": state file ignored ("));
        // The last text holds a value of 1 << 20 = 1048576 characters. A report that quoted it
        // whole would go far past the 300 characters allowed beyond the path.
        EXPECT_LT(sim.reports()[0].size(), sim.statePath.size() + 300) << sim.reports()[0];
        // The change starts from the configured vendors, as with no file at all, so the saved list
        // holds 0x5a3b as well as the new 0x1234. Saving over the bad file must not report it a
        // second time.
        ASSERT_EQ(driver.DmEnable(0x1234, 0), 0);
        EXPECT_EQ(sim.reports().size(), 1u);
        EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)),
                  json::parse(R"({"enabledVendors": ["0x5a3b", "0x1234"]})"))
            << "replaced by a good one";
    }
}

TEST(SimDirectMode, UnwritableStateFailsTheSwitchAndChangesNothing) {
    DriverHarness sim;
    // A plain file where a folder is needed makes the save fail for every user, root included,
    // which permission bits would not do.
    vrdtest::writeFile(sim.dir.file("file"), "");
    sim.statePath = sim.dir.file("file/state.json");  // its folder is a file
    sim::Driver& driver = sim.driver();
    EXPECT_EQ(driver.DmDisable(kVendor, 0), sim::kStatusError);
    // The old setting must hold in memory too; otherwise this driver and the next one would
    // disagree.
    EXPECT_THAT(ListedIds(driver), testing::ElementsAre(kDefaultDisplayId));
    // Told on standard error, not only in the trace.
    EXPECT_THAT(sim.reports(),
                testing::Contains(testing::StartsWith("zvapi-sim: cannot save the direct-mode setting: " +
                                                      sim.dir.file("file"))));
}

TEST(SimDirectMode, StateFileThatIsNoRegularFileIsIgnoredWithoutWaiting) {
    DriverHarness sim;
    std::filesystem::create_directories(std::filesystem::path(sim.statePath).parent_path());
    ASSERT_EQ(mkfifo(sim.statePath.c_str(), 0600), 0);  // no writer: opening it to read would block
    EXPECT_THAT(ListedIds(sim.driver()), testing::ElementsAre(kDefaultDisplayId));
    EXPECT_THAT(sim.reports(),
                testing::ElementsAre("zvapi-sim: " + sim.statePath +
                                     ": state file ignored (not a regular file); starting from "
                                     "the configured direct-mode setting"));
}

// Each driver stands for a process that read the state at start-up; every change starts from what
// is stored at that moment, so none is lost.
TEST(SimDirectMode, ChangesOfOtherProcessesAreKept) {
    DriverHarness sim;
    std::unique_ptr<sim::Driver> first = sim.MakeDriver();
    std::unique_ptr<sim::Driver> second = sim.MakeDriver();
    // With no file yet, this stores 0x5a3b and 0x1111. The second driver started without 0x1111
    // but must keep it while adding 0x2222, and the first must keep 0x2222 while removing 0x5a3b.
    ASSERT_EQ(first->DmEnable(0x1111, 0), 0);
    ASSERT_EQ(second->DmEnable(0x2222, 0), 0);
    ASSERT_EQ(first->DmDisable(kVendor, 0), 0);
    EXPECT_EQ(json::parse(vrdtest::readFile(sim.statePath)),
              json::parse(R"({"enabledVendors": ["0x1111", "0x2222"]})"));

    // Many at once: the lock makes each read-modify-write one step.
    constexpr uint32_t kWriters = 8;
    // All the drivers exist before any thread starts, so each begins with the same two vendors and
    // must pick up the others' additions when it saves.
    std::vector<std::unique_ptr<sim::Driver>> drivers;
    for (uint32_t i = 0; i < kWriters; ++i) {
        drivers.push_back(sim.MakeDriver());
    }
    std::vector<std::thread> writers;
    for (uint32_t i = 0; i < kWriters; ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The rest is captured by reference and outlives the threads, which are joined
        // below.
        writers.emplace_back([&, i] {
            for (uint32_t round = 0; round < 10; ++round) {
                // Ten ids for each writer, from 0x100 to 0x100 + 7 * 10 + 9 = 0x14F, with no
                // overlap and none equal to a stored one. A lost update therefore shows up as a
                // missing entry.
                EXPECT_EQ(drivers[i]->DmEnable(0x100 + i * 10 + round, 0), 0);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const json stored = json::parse(vrdtest::readFile(sim.statePath))["enabledVendors"];
    // The two vendors stored before plus 8 * 10 new ones make 82.
    EXPECT_EQ(stored.size(), 2 + kWriters * 10) << stored.dump();
}

TEST(SimDirectMode, StatePathFollowsTheEnvironment) {
    using Vars = std::map<std::string, std::string>;
    struct Case {
        Vars vars;
        std::string path;
    };
    // From top to bottom one more variable drops out or becomes unusable: the explicit path wins,
    // then an absolute XDG_STATE_HOME, then HOME. A relative XDG_STATE_HOME counts as unset, and
    // with nothing to go by the path is empty.
    const Case cases[] = {
        {{{"ZVAPI_SIM_STATE", "/x/s.json"}, {"XDG_STATE_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/x/s.json"},
        {{{"XDG_STATE_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/zvapi-sim/state.json"},
        {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/state/zvapi-sim/state.json"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/state/zvapi-sim/state.json"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // The lookup is passed in, so the test need not touch the real environment of the process.
        // An unset variable is nullopt, which is distinct from one set to an empty string.
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.vars.find(name);
            return it == c.vars.end() ? std::nullopt : std::optional(it->second);
        };
        EXPECT_EQ(sim::DriverOptions::ResolveStatePath(env), c.path);
    }
}

}  // namespace
