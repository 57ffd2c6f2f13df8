// Scripted events counted in presents: an unplug in the middle of presenting fails the presents and
// stops the vblanks until the plug; a removed device is the acquirer's.
#include "unit/sim/DisplayRig.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

// Scripts hotplug and device-removal events that fire after a given number of presents, and checks
// what presents, vblanks and the device do around them. AfterPresents builds the script entries,
// and Callback lets a test run code on the driver's event thread at the moment an event is
// delivered. The test thread presents until the count is reached, waits on the callback's log, and
// only then reads what the callback stored.
json AfterPresents(const char* type, int presents, int value = 0) {
    return json{{"type", type}, {"display", 0}, {"afterPresents", presents}, {"value", value}};
}

// Runs `body` for each call, on the driver's event thread, then logs it.
struct Callback {
    std::function<void(int32_t value)> body;
    CallbackLog log;

    static void Call(uint32_t displayId, int32_t value, uint64_t param) {
        auto* callback = reinterpret_cast<Callback*>(param);
        callback->body(value);
        // Logged last, so once WaitForCalls returns, the bodies of the counted calls have finished
        // and the variables they wrote can be read.
        callback->log.Add(displayId, value);
    }
    // The registration carries this object's raw address, so the object must stay where it is and
    // outlive the registration.
    EventRegistration Registration(uint32_t eventType) {
        return EventRegistration{0, eventType, reinterpret_cast<uintptr_t>(this), &Callback::Call};
    }
};

TEST(SimPresentEvents, UnplugFailsPresentsAndStopsVblanksUntilPlug) {
    // Both play after the second present, one after the other; the unplug callback looks at the
    // display in between.
    json config = RigConfig(RigModes());
    config["events"] = json::array({AfterPresents("unplug", 2), AfterPresents("plug", 2)});
    // Both start at values the checks below reject, so a callback that never ran cannot pass.
    ZvStatus presentWhileUnplugged = 0;
    bool vsyncWhileUnplugged = true;
    Callback hotplug;
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_TRUE(rig.SetMode(0));
    HANDLE vsync = rig.VsyncEvent();
    hotplug.body = [&](int32_t value) {
        // Value 0 is the unplug and 1 the plug, so the probing happens only between the two.
        if (value == 0) {
            presentWhileUnplugged = rig.Present(surface, ZV_PRESENT_TYPE_EVENT);
            // Clears any earlier vblank, so only one falling in the next 100 ms could set the
            // event again. The clock can be moved from this thread because the test thread is
            // waiting on the log meanwhile.
            ResetEvent(vsync);
            EXPECT_TRUE(rig.clock->Advance(100ms));
            vsyncWhileUnplugged = IsSignalled(vsync);
        }
    };
    EventRegistration registration = hotplug.Registration(ZV_EVENT_TYPE_HOTPLUG_UNPLUG);
    uint64_t handle = 0;
    ASSERT_EQ(rig.driver().ZvRegisterEventCallback(&registration, &handle), 0);

    ASSERT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
    rig.FinishGpu();
    // The first frame latches here and becomes the one counted as shown; the second present then
    // sets off both events while its own frame is still pending.
    ASSERT_TRUE(rig.AdvanceToVblank(1));
    ASSERT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
    ASSERT_TRUE(hotplug.log.WaitForCalls(2));
    EXPECT_EQ(hotplug.log.calls()[0].value, 0);
    EXPECT_EQ(hotplug.log.calls()[1].value, 1);
    EXPECT_EQ(presentWhileUnplugged, sim::kStatusDisconnected);
    EXPECT_FALSE(vsyncWhileUnplugged);

    // Plugged back in: vblanks run again, from the plug.
    ASSERT_TRUE(rig.clock->Advance(12ms));
    EXPECT_TRUE(IsSignalled(vsync));
    EXPECT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
    ASSERT_EQ(rig.driver().ZvUnregisterEventCallback(handle), 0);
    json summary = rig.Summary();
    // Two presents before the unplug and one after the plug; the one refused inside the callback
    // is not counted.
    EXPECT_EQ(summary["presents"], 3);
    EXPECT_EQ(summary["shown"], 1);
    EXPECT_EQ(summary["dropped"], 2) << "cut off by the unplug, and pending at shutdown";
}

TEST(SimPresentEvents, DeviceRemovedRemovesTheAcquirersDevice) {
    // A GPU of its own, so no other test's device goes with it.
    json config = RigConfig(RigModes());
    config["gpus"] = json::array({{{"luid", {{"low", "0x5A3B0DE0"}}}}});
    // Both are due after the first present and play in this order, so the HDCP callback tells the
    // test that the removal is done.
    config["events"] = json::array({AfterPresents("deviceRemoved", 1), AfterPresents("hdcpStatus", 1, 7)});
    // The body does nothing but must be there, since Call invokes it unconditionally and an empty
    // std::function would throw.
    Callback hdcp{[](int32_t) {}, {}};
    DisplayRig rig(config);
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_TRUE(rig.SetMode(0));
    EventRegistration registration = hdcp.Registration(ZV_EVENT_TYPE_HDCP_STATUS);
    uint64_t handle = 0;
    ASSERT_EQ(rig.driver().ZvRegisterEventCallback(&registration, &handle), 0);
    // Shows the device was working beforehand, so the removal seen later comes from the event.
    EXPECT_EQ(rig.device->GetDeviceRemovedReason(), S_OK);

    ASSERT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
    ASSERT_TRUE(hdcp.log.WaitForCalls(1)) << "played after the removal";
    EXPECT_EQ(rig.device->GetDeviceRemovedReason(), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), sim::kStatusError);
    ASSERT_EQ(rig.driver().ZvUnregisterEventCallback(handle), 0);

    rig.driver().Shutdown();
    std::vector<json> removals;
    for (const json& line : rig.sim.TraceLines()) {
        if (line.contains("event") && line["event"]["type"] == "deviceRemoved") {
            removals.push_back(line["event"]);
        }
    }
    // Matches the whole list, so there must be exactly one removal event, and it must have taken
    // one device.
    EXPECT_THAT(removals, testing::ElementsAre(json{{"type", "deviceRemoved"},
                                                    {"display", 0},
                                                    {"displayId", kDefaultDisplayId},
                                                    {"devicesRemoved", 1}}));
}

}  // namespace
