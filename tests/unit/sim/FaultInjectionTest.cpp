// faults[]: a named call (or every call) of an operation fails with the configured status and
// leaves its outputs alone; -208 is only a warning on a call carried out, and only where an HDCP
// warning belongs (acquiring, setting a mode).
#include "unit/sim/DisplayRig.h"
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Configures a simulated driver to fail chosen calls, then checks both the status returned and
// what the call left behind. Tests that need no device use a bare DriverHarness with WithFaults,
// while those that acquire, create surfaces or present add the faults to a DisplayRig
// configuration. Calls are numbered per operation from 1, so the order and number of driver calls
// in a test decide which one is hit. A following ordinary call, the listed displays or the trace
// summary then shows whether the faulted call had any effect.
json WithFaults(const json& faults) {
    return json{{"faults", faults}};
}

TEST(SimFaults, WithoutCallEveryCallFails) {
    DriverHarness sim(WithFaults(json::array({{{"op", "dmEnumDisplays"}, {"status", -5}}})));
    for (int i = 0; i < 3; ++i) {
        // Fresh outputs in each round, so a write by any of the three calls would show.
        DisplayEntry entries[4] = {};
        uint32_t count = 4;
        EXPECT_EQ(sim.driver().DmEnumDisplays(kVendor, &count, entries, 1), -5);
        EXPECT_EQ(count, 4u) << "outputs untouched";
        EXPECT_EQ(entries[0].displayId, 0u);
    }
}

// Only the second adapter request fails: with one GPU per display, that is one display's.
TEST(SimFaults, CallPicksOneCallOfThatOperation) {
    // The status may also be given as a hexadecimal string; as a signed 32-bit value 0xFFFFFFFF is
    // the -1 expected below.
    DriverHarness sim(
        WithFaults(json::array({{{"op", "zvGetGpuAdapter"}, {"status", "0xFFFFFFFF"}, {"call", 2}}})));
    ZvPhysicalGpuHandle gpu = 0;
    ASSERT_EQ(sim.driver().ZvGetGpuFromDisplayId(kDefaultDisplayId, &gpu), 0);
    std::vector<ZvStatus> statuses;
    for (int i = 0; i < 3; ++i) {
        // A marker that is neither null nor a real adapter: a faulted call that cleared or filled
        // the output would change it. It must not be dereferenced.
        IDXGIAdapter* adapter = reinterpret_cast<IDXGIAdapter*>(1);
        ZvStatus status = sim.driver().ZvGetGpuAdapter(gpu, &adapter);
        statuses.push_back(status);
        // Only a successful call hands over a reference to release; after the fault the pointer is
        // still the marker.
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
    // The record's version is still 0, so this call is refused on its own account, yet it uses up
    // number 1.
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
    // The display was never acquired, but the fault answers first. The second call has no fault
    // left and gets the ordinary refusal.
    EXPECT_EQ(sim.driver().DmSetMode(&display, &mode), -20);
    EXPECT_EQ(sim.driver().DmSetMode(&display, &mode), sim::kStatusNotAcquired);
    EXPECT_EQ(sim.driver().DmEnable(kVendor, 0), -124);

    uint32_t count = 0;
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), -9);
    // With the fault spent, a null array with count 0 asks only for the number of modes, six in
    // the default configuration.
    EXPECT_EQ(sim.driver().DmGetModes(&display, &count, nullptr, 0), 0);
    EXPECT_EQ(count, 6u);
}

TEST(SimFaults, AnHdcpWarningIsAnsweredByACallCarriedOut) {
    json config = RigConfig(RigModes());
    // The rig's own set-up makes the first acquisition, so call 2 is the one this test makes after
    // releasing the display.
    config["faults"] = json::array({{{"op", "dmAcquireDisplay"}, {"status", -208}, {"call", 2}},
                                    {{"op", "dmSetMode"}, {"status", -208}}});
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    sim::Driver& driver = rig.driver();
    ASSERT_EQ(driver.DmReleaseDisplay(kVendor, &rig.display), 0);
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &rig.display), -208);
    // Busy is the proof that the call answered with -208 really took the display.
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &rig.display), sim::kStatusDisplayBusy)
        << "acquired all the same";

    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(1);
    EXPECT_EQ(driver.DmSetMode(&rig.display, &mode), -208);
    ZV_DIRECT_MODE_INFO current{};
    current.version = ZV_DIRECT_MODE_INFO_VER2;
    // One slot is enough: the mode in use comes back first, so format 22 appears although the
    // configuration starts with format 21.
    uint32_t count = 1;
    ASSERT_EQ(driver.DmGetModes(&rig.display, &count, &current, 1), 0);
    EXPECT_EQ(current.format, 22u) << "mode 1 was set";
    // No configured mode is 1 pixel wide. The warning still applies to each dmSetMode call, but
    // the real error takes precedence over it.
    mode.width = 1;
    EXPECT_EQ(driver.DmSetMode(&rig.display, &mode), sim::kStatusModeNotFound) << "a failure is not hidden";
}

// Elsewhere -208 is a failure like any other: nothing is done that the caller would then leak.
TEST(SimFaults, AnHdcpStatusWhereNoHdcpQuestionArisesFailsTheCall) {
    json config = RigConfig(RigModes());
    config["faults"] = json::array({{{"op", "dmCreateSurface"}, {"status", -208}, {"call", 1}},
                                    {{"op", "zvRegisterEventCallback"}, {"status", -208}, {"call", 1}},
                                    {{"op", "dmDisable"}, {"status", -208}, {"call", 1}}});
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    sim::Driver& driver = rig.driver();
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(0);
    ZvSurfaceHandle surface = 0;
    HANDLE shared = nullptr;
    // Both outputs start empty, so a surface made in spite of the failure status would show in the
    // handle here and in the leak counts at the end.
    EXPECT_EQ(driver.DmCreateSurface(&rig.display, &mode, &surface, &shared), -208);
    EXPECT_EQ(surface, 0u) << "no surface made";
    CallbackLog log;
    EventRegistration registration = Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG, log);
    uint64_t handle = 0;
    EXPECT_EQ(driver.ZvRegisterEventCallback(&registration, &handle), -208);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(driver.DmDisable(kVendor, 0), -208);
    EXPECT_THAT(ListedIds(driver), testing::Contains(rig.display.displayId)) << "still in direct mode";
    // The rig still holds the display from its set-up; without this release the summary would
    // count it as a leak.
    EXPECT_EQ(driver.DmReleaseDisplay(kVendor, &rig.display), 0);
    EXPECT_EQ(rig.Summary()["leaks"], json::parse(R"({"surfaces": 0, "registrations": 0, "displays": 0,
                                                       "notifiers": 0})"));
}

// A queued present failed by a fault does nothing, but still closes the list it was handed, so the
// caller's next frame can reset it.
TEST(SimFaults, AFaultedQueuedPresentClosesItsList) {
    json config = RigConfig(RigModes());
    config["faults"] = json::array({{{"op", "dmPresentSurface"}, {"status", -1}}});
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_NE(surface, 0u);
    ASSERT_TRUE(rig.SetMode(0));
    // Leaves the list open, which the queued present needs and which makes the check on closing
    // meaningful.
    rig.RecordClear(surface, {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_QUEUED), -1);
    // Direct3D 12 refuses to close a list that is already closed, so a failure here shows that the
    // present closed it. S_OK would mean it had been left open.
    EXPECT_NE(rig.list->Close(), S_OK) << "list left open";
    rig.FinishGpu();
    // The faulted call is not counted as a present, although it closed the list.
    EXPECT_EQ(rig.Summary()["presents"], 0);
}

TEST(SimFaults, AFaultedSwitchDoesNotSwitch) {
    DriverHarness sim(WithFaults(json::array({{{"op", "dmDisable"}, {"status", -5}}})));
    // A switch carried out would take the display out of the listing, so finding it there shows
    // that nothing changed.
    EXPECT_EQ(sim.driver().DmDisable(kVendor, 0), -5);
    EXPECT_THAT(ListedIds(sim.driver()), testing::ElementsAre(kDefaultDisplayId));
}

}  // namespace
