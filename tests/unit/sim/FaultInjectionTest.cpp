// faults[]: a named call (or every call) of an operation fails with the configured status and
// leaves its outputs alone; -208 is only a warning on a call carried out.
#include "DisplayRig.h"
#include "SimTestSupport.h"
#include "Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

json WithFaults(const json& faults) {
    return json{{"faults", faults}};
}

TEST(SimFaults, WithoutCallEveryCallFails) {
    DriverHarness sim(WithFaults(json::array({{{"op", "dmEnumDisplays"}, {"status", -5}}})));
    for (int i = 0; i < 3; ++i) {
        DisplayEntry entries[4] = {};
        uint32_t count = 4;
        EXPECT_EQ(sim.driver().DmEnumDisplays(kVendor, &count, entries, 1), -5);
        EXPECT_EQ(count, 4u) << "outputs untouched";
        EXPECT_EQ(entries[0].displayId, 0u);
    }
}

// Only the second adapter request fails: with one GPU per display, that is one display's.
TEST(SimFaults, CallPicksOneCallOfThatOperation) {
    DriverHarness sim(
        WithFaults(json::array({{{"op", "zvGetGpuAdapter"}, {"status", "0xFFFFFFFF"}, {"call", 2}}})));
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    std::vector<ZvStatus> statuses;
    for (int i = 0; i < 3; ++i) {
        IDXGIAdapter* adapter = reinterpret_cast<IDXGIAdapter*>(1);
        ZvStatus status = sim.driver().ZvGetGpuAdapter(gpu, &adapter);
        statuses.push_back(status);
        if (status == 0) {
            adapter->Release();
        } else {
            EXPECT_EQ(adapter, reinterpret_cast<IDXGIAdapter*>(1)) << "a faulted call does nothing";
        }
    }
    EXPECT_THAT(statuses, testing::ElementsAre(0, -1, 0));
}

TEST(SimFaults, CallsAreCountedPerOperationEvenWhenTheyFailOtherwise) {
    DriverHarness sim(WithFaults(json::array({{{"op", "zvGetEdid"}, {"status", -6}, {"call", 2}}})));
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    EdidRecord record{};
    EXPECT_EQ(sim.driver().ZvGetEdid(gpu, kDefaultDisplayId, &record), sim::kStatusVersionNotSupported)
        << "call 1";
    record.version = EDID_RECORD_VERSION;
    EXPECT_EQ(sim.driver().ZvGetEdid(gpu, kDefaultDisplayId, &record), -6) << "call 2";
    EXPECT_EQ(record.edidSize, 0u);
    EXPECT_EQ(sim.driver().ZvGetEdid(gpu, kDefaultDisplayId, &record), 0) << "call 3";
}

TEST(SimFaults, ApplyToEveryOperation) {
    DriverHarness sim(WithFaults(json::array({{{"op", "dmSetMode"}, {"status", -20}, {"call", 1}},
                                              {{"op", "dmEnable"}, {"status", -124}},
                                              {{"op", "dmGetModes"}, {"status", -9}, {"call", 1}}})));
    DisplayEntry display = Entry(kDefaultDisplayId);
    ZV_DIRECT_MODE_INFO mode{};
    mode.version = ZV_DIRECT_MODE_INFO_VER2;
    EXPECT_EQ(sim.driver().DmSetMode(&display, &mode), -20);
    EXPECT_EQ(sim.driver().DmSetMode(&display, &mode), sim::kStatusNotAcquired);
    EXPECT_EQ(sim.driver().DmEnable(kVendor, 0), -124);

    uint32_t count = 0;
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), -9);
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), 0);
    EXPECT_EQ(count, 6u);
}

TEST(SimFaults, AnHdcpWarningIsAnsweredByACallCarriedOut) {
    json config = RigConfig(RigModes());
    config["faults"] = json::array({{{"op", "dmAcquireDisplay"}, {"status", -208}, {"call", 2}},
                                    {{"op", "dmSetMode"}, {"status", -208}}});
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    sim::Driver& driver = rig.driver();
    ASSERT_EQ(driver.DmReleaseDisplay(kVendor, &rig.display), 0);
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &rig.display), -208);
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &rig.display), sim::kStatusDisplayBusy)
        << "acquired all the same";

    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(1);
    EXPECT_EQ(driver.DmSetMode(&rig.display, &mode), -208);
    ZV_DIRECT_MODE_INFO current{};
    current.version = ZV_DIRECT_MODE_INFO_VER2;
    uint32_t count = 1;
    ASSERT_EQ(driver.DmGetModes(&rig.display, &count, &current, 1), 0);
    EXPECT_EQ(current.format, 22u) << "mode 1 was set";
    mode.width = 1;
    EXPECT_EQ(driver.DmSetMode(&rig.display, &mode), sim::kStatusModeNotFound) << "a failure is not hidden";
}

TEST(SimFaults, AFaultedSwitchDoesNotSwitch) {
    DriverHarness sim(WithFaults(json::array({{{"op", "dmDisable"}, {"status", -5}}})));
    EXPECT_EQ(sim.driver().DmDisable(kVendor, 0), -5);
    EXPECT_THAT(ListedIds(sim.driver()), testing::ElementsAre(kDefaultDisplayId));
}

}  // namespace
