// The exported entry point: every identifier the tool uses maps to an operation bound to the
// process-wide driver; the library exports nothing else and unloads cleanly.
#include "sim/driver/OperationTable.h"
#include "sim/driver/ProcessDriver.h"
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace simtest;

namespace {

TEST(SimOperationTable, EveryKnownIdentifierHasItsOwnOperation) {
    std::set<void*> seen;
    for (size_t i = 0; i < sim::kOpCount; ++i) {
        const sim::OpInfo& info = sim::Describe(sim::Op(i));
        void* operation = sim::LookupOperation(info.id);
        EXPECT_NE(operation, nullptr) << info.name;
        EXPECT_TRUE(seen.insert(operation).second) << info.name;
    }
    for (uint32_t unknown : {0u, 1u, 0xDEADBEEFu, uint32_t(ZV_ID_DM_ENABLE) + 1}) {
        EXPECT_EQ(sim::LookupOperation(unknown), nullptr) << std::hex << unknown;
    }
}

// Calls through the table reach the process-wide driver.
TEST(SimOperationTable, OperationsCallTheProcessDriver) {
    DriverHarness sim(json{{"displays", json::array({{{"displayId", 0x4242}}})}});
    sim::ReplaceProcessDriver(sim.MakeDriver());

    auto enumDisplays = reinterpret_cast<PFN_dmEnumDisplays>(sim::LookupOperation(ZV_ID_DM_ENUM_DISPLAYS));
    DisplayEntry entries[4] = {};
    uint32_t count = 4;
    EXPECT_EQ(enumDisplays(kVendor, &count, entries, 1), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(entries[0].displayId, 0x4242u);

    auto setMode = reinterpret_cast<PFN_dmSetMode>(sim::LookupOperation(ZV_ID_DM_SET_MODE));
    ZV_DIRECT_MODE_INFO mode{};
    mode.version = ZV_DIRECT_MODE_INFO_VER2;
    EXPECT_EQ(setMode(&entries[0], &mode), sim::kStatusNotAcquired);
    auto present = reinterpret_cast<PFN_dmPresentSurface>(sim::LookupOperation(ZV_ID_DM_PRESENT_SURFACE));
    EXPECT_EQ(present(&entries[0], 1, ZV_PRESENT_TYPE_EVENT, nullptr, nullptr), sim::kStatusInvalidArgument);

    sim::ReplaceProcessDriver(nullptr);
    std::vector<std::string> ops;
    for (const json& line : sim.TraceLines()) {
        ops.push_back(line.value("op", line.contains("summary") ? "summary" : "?"));
    }
    EXPECT_THAT(ops, testing::ElementsAre("dmEnumDisplays", "dmSetMode", "dmPresentSurface", "summary"))
        << "replacing the driver shuts the old one down";
}

// At process end Windows stops the other threads before the library hears of it, wherever they were
// (perhaps holding the driver's locks). The driver abandoned then is never shut down, not even by the
// static destructors that run afterwards: nothing waits for threads that are gone, no summary.
TEST(SimProcessDriverDeathTest, AnAbandonedDriverIsNeverShutDown) {
    DriverHarness sim;
    EXPECT_EXIT(
        {
            sim::ReplaceProcessDriver(sim.MakeDriver());
            auto enable = reinterpret_cast<PFN_dmEnable>(sim::LookupOperation(ZV_ID_DM_ENABLE));
            enable(kVendor, 0);
            sim::AbandonProcessDriver();
            std::exit(0);  // the static destructors run here
        },
        testing::ExitedWithCode(0), "");
    std::vector<std::string> lines;
    for (const json& line : sim.TraceLines()) {
        lines.push_back(line.value("op", line.dump()));
    }
    EXPECT_THAT(lines, testing::ElementsAre("dmEnable"));
}

void IgnoreEvent(uint32_t, int32_t, uint64_t) {}

// The built library: one export, configured from the environment, and an unload that ends the
// event thread even with events far in the future.
TEST(SimLibrary, ExportsOneSymbolAndUnloadsCleanly) {
    const std::string path = std::string(VRD_BIN_DIR) + "/libzvapi64.so";
    vrdtest::TempDir dir;
    const std::string config = dir.file("config.json");
    const std::string trace = dir.file("trace.jsonl");
    vrdtest::writeFile(config, R"({"events": [{"type": "unplug", "afterMs": 600000}]})");
    setenv("ZVAPI_SIM_CONFIG", config.c_str(), 1);
    setenv("ZVAPI_SIM_TRACE", trace.c_str(), 1);
    setenv("ZVAPI_SIM_STATE", dir.file("state.json").c_str(), 1);

    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto query = reinterpret_cast<PFN_zvapi_QueryInterface>(dlsym(library, "zvapi_QueryInterface"));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(dlsym(library, "_ZN3sim15LookupOperationEj"), nullptr) << "internals stay hidden";

    auto enable = reinterpret_cast<PFN_dmEnable>(query(ZV_ID_DM_ENABLE));
    EXPECT_EQ(enable(kVendor, 0), 0);
    auto registerCallback =
        reinterpret_cast<PFN_zvRegisterEventCallback>(query(ZV_ID_REGISTER_EVENT_CALLBACK));
    EventRegistration registration{};
    registration.eventType = ZV_EVENT_TYPE_HOTPLUG_UNPLUG;
    registration.callback = &IgnoreEvent;
    uint64_t handle = 0;
    EXPECT_EQ(registerCallback(&registration, &handle), 0);

    EXPECT_EQ(dlclose(library), 0);  // joins the event thread; a hang here is the failure
    unsetenv("ZVAPI_SIM_CONFIG");
    unsetenv("ZVAPI_SIM_TRACE");
    unsetenv("ZVAPI_SIM_STATE");

    const std::vector<std::string> lines = vrdtest::readLines(trace);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[2])["summary"]["leaks"]["registrations"], 1);
}

}  // namespace
