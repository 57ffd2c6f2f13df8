// Shutdown: the summary counts what the caller never gave back, and the driver gives it back then:
// handles closed, the device let go. When the process ends instead, the same is given back and
// counted as released at exit, not as leaks.
#include "unit/sim/DisplayRig.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Leaves surfaces, an event registration, a notifier and the display acquisition open, then ends
// the driver in two ways and compares what the summary counts. In the first test asking for the
// summary shuts the driver down, and the handles and the device's reference count are probed
// afterwards to show that things were really given back. In the second the driver is first shut
// down with the process-exit cause, which moves the same counts from "leaks" to "releasedAtExit".
TEST(SimLeaks, AreCountedInTheSummaryAndGivenBackAtShutdown) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    sim::Driver& driver = rig.driver();
    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(0);
    ZvSurfaceHandle kept = 0, destroyed = 0;
    HANDLE keptHandle = nullptr, destroyedHandle = nullptr;
    ASSERT_EQ(driver.DmCreateSurface(&rig.display, &mode, &kept, &keptHandle), 0);
    ASSERT_EQ(driver.DmCreateSurface(&rig.display, &mode, &destroyed, &destroyedHandle), 0);
    // Given back in time, so the summary counts one surface although two were created.
    ASSERT_EQ(driver.DmDestroySurface(&rig.display, destroyed), 0);
    HANDLE present = rig.PresentEvent();
    ZvFrameNotifierCreateParams notifier{};
    notifier.version = ZV_FRAME_NOTIFIER_CREATE_VER;
    notifier.displayId = kDefaultDisplayId;
    notifier.period = 30000;
    ASSERT_EQ(driver.DmCreateFrameNotifier(&notifier), 0);
    CallbackLog log;
    EventRegistration registration = Registration(ZV_EVENT_TYPE_HDCP_STATUS, log);
    uint64_t handle = 0;
    ASSERT_EQ(driver.ZvRegisterEventCallback(&registration, &handle), 0);
    // Release returns the count that remains, so this pair reads the device's reference count
    // without changing it.
    rig.device->AddRef();
    const ULONG withDriver = rig.device->Release();

    EXPECT_EQ(rig.Summary()["leaks"], json::parse(R"({"surfaces": 1, "registrations": 1, "displays": 1,
        "notifiers": 1})"));
    // Waiting on a closed handle fails, whereas an open but unsignalled one would time out.
    for (HANDLE closed : {present, reinterpret_cast<HANDLE>(notifier.hEvent)}) {
        EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    }
    ComPtr<ID3D12Resource> texture;
    EXPECT_NE(rig.device->OpenSharedHandle(keptHandle, IID_PPV_ARGS(&texture)), S_OK);
    rig.device->AddRef();
    EXPECT_LT(rig.device->Release(), withDriver) << "the acquisition and the surface's texture let go";
}

TEST(SimLeaks, AtProcessExitWhatIsStillHeldIsReleasedNotLeaked) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    sim::Driver& driver = rig.driver();
    ASSERT_NE(rig.CreateSurface(0), 0u);
    CallbackLog log;
    EventRegistration registration = Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG, log);
    uint64_t handle = 0;
    ASSERT_EQ(driver.ZvRegisterEventCallback(&registration, &handle), 0);

    driver.Shutdown(sim::ShutdownCause::ProcessExit);
    const json summary = rig.Summary();  // a second shutdown changes nothing
    EXPECT_EQ(summary["leaks"], json::parse(R"({"surfaces": 0, "registrations": 0, "displays": 0,
        "notifiers": 0})"));
    // No notifier was created in this test, hence the 0; the display is the rig's own acquisition.
    EXPECT_EQ(summary["releasedAtExit"], json::parse(R"({"surfaces": 1, "registrations": 1, "displays": 1,
        "notifiers": 0})"));
}

}  // namespace
