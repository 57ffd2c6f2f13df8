// Acquiring a display: one device at a time, on the display's GPU; releasing gives the device and the
// display's events back and leaves the surfaces to the caller.
#include "unit/sim/DisplayRig.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// COM has no call to read a reference count, but Release returns the count it leaves. The pair
// changes nothing overall; the number is exact only while no other thread touches the object.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(SimAcquire, OneDeviceHoldsTheDisplayUntilItIsReleased) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    sim::Driver& driver = rig.driver();
    // The rig starts with the display acquired, so it is released first to get a baseline count
    // without the driver's reference.
    ASSERT_EQ(driver.DmReleaseDisplay(kVendor, &rig.display), 0);
    const ULONG before = References(rig.device.Get());

    DisplayEntry unknown = Entry(0x1234);
    // None of these four refused calls may leave anything behind: the display must still be free
    // for the acquisition below, and the device's count must then be exactly one higher than
    // before.
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &unknown), sim::kStatusInvalidDisplay);
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor + 1, rig.device.Get(), &rig.display),
              sim::kStatusInvalidDisplay);
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, nullptr, &rig.display), sim::kStatusInvalidArgument);
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.queue.Get(), &rig.display), sim::kStatusInvalidArgument)
        << "not a device";

    ASSERT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &rig.display), 0);
    EXPECT_EQ(References(rig.device.Get()), before + 1) << "the driver keeps the device";
    // Even the device that already holds the display is refused; acquisitions do not nest.
    EXPECT_EQ(driver.DmAcquireDisplay(kVendor, rig.device.Get(), &rig.display), sim::kStatusDisplayBusy);

    // A release under another vendor id must not take effect, which the successful release on the
    // next line confirms.
    EXPECT_EQ(driver.DmReleaseDisplay(kVendor + 1, &rig.display), sim::kStatusInvalidDisplay);
    ASSERT_EQ(driver.DmReleaseDisplay(kVendor, &rig.display), 0);
    EXPECT_EQ(References(rig.device.Get()), before);
    EXPECT_EQ(driver.DmReleaseDisplay(kVendor, &rig.display), sim::kStatusNotAcquired);
}

TEST(SimAcquire, TheDisplaysOperationsNeedIt) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ASSERT_EQ(rig.driver().DmReleaseDisplay(kVendor, &rig.display), 0);
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(0);
    ZvSurfaceHandle surface = 0;
    HANDLE handle = nullptr;
    EXPECT_EQ(rig.driver().DmCreateSurface(&rig.display, &mode, &surface, &handle), sim::kStatusNotAcquired);
    EXPECT_EQ(rig.driver().DmSetMode(&rig.display, &mode), sim::kStatusNotAcquired);
    EXPECT_EQ(rig.driver().DmGetPresentEvent(&rig.display, &handle), sim::kStatusNotAcquired);
    EXPECT_EQ(rig.driver().DmGetVsyncEvent(&rig.display, &handle), sim::kStatusNotAcquired);
    // The refused calls must not have counted anything as created or held, so each leak counter is
    // still zero.
    EXPECT_EQ(rig.Summary()["leaks"], json::parse(R"({"surfaces": 0, "registrations": 0, "displays": 0,
        "notifiers": 0})"));
}

// Compares what ends with the acquisition (both event handles and the current mode) with what
// survives it (the surface).
TEST(SimAcquire, ReleaseClosesTheEventsAndForgetsTheModeButKeepsSurfaces) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_TRUE(rig.SetMode(0));
    HANDLE present = rig.PresentEvent();
    HANDLE again = nullptr;
    ASSERT_EQ(rig.driver().DmGetPresentEvent(&rig.display, &again), 0);
    EXPECT_EQ(again, present) << "one event per acquisition";
    HANDLE vsync = rig.VsyncEvent();
    EXPECT_NE(vsync, present);

    ASSERT_EQ(rig.driver().DmReleaseDisplay(kVendor, &rig.display), 0);
    // With a zero timeout, an open event would give WAIT_OBJECT_0 or WAIT_TIMEOUT. WAIT_FAILED
    // therefore shows that the handle itself was closed.
    EXPECT_EQ(WaitForSingleObject(present, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(vsync, 0), WAIT_FAILED);
    ZV_DIRECT_MODE_INFO current{};
    current.version = ZV_DIRECT_MODE_INFO_VER2;
    uint32_t count = 1;
    // This query answers without an acquisition: it reports that no mode is set, not that the
    // display isn't acquired, although SetMode succeeded earlier.
    EXPECT_EQ(rig.driver().DmGetModes(&rig.display, &count, &current, 1), sim::kStatusModeNotSet);
    // Destroying a surface, unlike creating one, works after the release, so a caller may clean up
    // in either order.
    EXPECT_EQ(rig.driver().DmDestroySurface(&rig.display, surface), 0) << "surfaces outlive the acquisition";
}

TEST(SimAcquire, UnpluggedDisplaysAndDevicesOfAnotherGpuAreRefused) {
    json config = RigConfig(RigModes());
    // Two GPUs replace the configured list. Display 0x9002 is attached to the one with index 1,
    // and 0x9003 is on the default GPU but not connected.
    config["gpus"] = json::array({json::object(), json::object()});
    config["displays"].push_back({{"displayId", 0x9002}, {"edid", "00"}, {"gpu", 1}});
    config["displays"].push_back({{"displayId", 0x9003}, {"edid", "00"}, {"connected", false}});
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    DisplayEntry second = Entry(0x9002), unplugged = Entry(0x9003);
    // The two refusals differ: a display on another GPU makes the device the wrong argument, while
    // an unplugged display gets the same status as an unknown id.
    EXPECT_EQ(rig.driver().DmAcquireDisplay(kVendor, rig.device.Get(), &second), sim::kStatusInvalidArgument);
    EXPECT_EQ(rig.driver().DmAcquireDisplay(kVendor, rig.device.Get(), &unplugged),
              sim::kStatusInvalidDisplay);
}

TEST(SimDisplayEvents, CanBeTurnedOffInTheConfiguration) {
    for (const char* key : {"presentEvent", "vsyncEvent"}) {
        // A new rig is built for each key with just that event turned off, so the test also shows
        // that the other event still works. The driver reports the disabled one as not supported,
        // even though the display is acquired.
        DisplayRig rig(RigConfig(RigModes(), {{key, false}}));
        ASSERT_TRUE(rig.ready());
        HANDLE present = nullptr, vsync = nullptr;
        bool presentOff = std::string(key) == "presentEvent";
        EXPECT_EQ(rig.driver().DmGetPresentEvent(&rig.display, &present),
                  presentOff ? sim::kStatusNotSupported : 0);
        EXPECT_EQ(rig.driver().DmGetVsyncEvent(&rig.display, &vsync),
                  presentOff ? 0 : sim::kStatusNotSupported);
    }
}

}  // namespace
