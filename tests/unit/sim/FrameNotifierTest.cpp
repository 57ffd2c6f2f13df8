// Frame notifiers: a manual-reset event signalled every period (microseconds) from absolute
// deadlines; a new period takes effect at the next tick.
#include "unit/sim/ManualClock.h"
#include "unit/sim/SimTestSupport.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

// Checks the driver's frame notifiers against a clock moved by hand, reading each event with a
// zero-timeout wait so no test sleeps. A NotifierRig hands the clock to the harness and notes the
// start time; the tests then create, update and destroy notifiers through it and expect ticks at
// exact offsets from that start. This relies on a clock move reporting success only once the
// driver's timing thread is asleep again, with everything due already signalled. The last two
// tests cover refusals: a display configured without support, wrong record versions, periods out
// of range and dead handles.
bool IsSignalled(uint64_t event) {
    return WaitForSingleObject(reinterpret_cast<HANDLE>(event), 0) == WAIT_OBJECT_0;
}

// The clock stands still between moves, so a notifier created right after the rig has its first
// deadline at exactly start + period.
struct NotifierRig {
    NotifierRig(json config = json::object()) : sim(config) {
        sim.clock = clock;
        start = clock->Now();
    }
    // A failed create is only recorded, not fatal, and the record is returned anyway, so callers
    // that depend on the handles assert them.
    ZvFrameNotifierCreateParams Create(uint64_t period) {
        ZvFrameNotifierCreateParams params{};
        params.version = ZV_FRAME_NOTIFIER_CREATE_VER;
        params.displayId = kDefaultDisplayId;
        params.period = period;
        params.userValue = 0xABCD1234;
        EXPECT_EQ(sim.driver().DmCreateFrameNotifier(&params), 0);
        return params;
    }
    ZvStatus Update(uint64_t notifier, uint64_t period) {
        ZvFrameNotifierUpdateParams params{};
        params.version = ZV_FRAME_NOTIFIER_UPDATE_VER;
        params.hNotifier = notifier;
        params.period = period;
        return sim.driver().DmUpdateFrameNotifier(&params);
    }
    ZvStatus Destroy(uint64_t notifier) {
        ZvFrameNotifierDestroyParams params{ZV_FRAME_NOTIFIER_DESTROY_VER, 0, notifier};
        return sim.driver().DmDestroyFrameNotifier(&params);
    }
    // True when the event is signalled just at `at` and not a nanosecond before; resets it.
    bool TicksAt(uint64_t event, std::chrono::microseconds at) {
        // For a tick at 30000us this stops at 29,999,999 ns, looks, then moves the last
        // nanosecond. Since the event stays set, any tick since the last reset also shows up as
        // early. Calls must go forward in time, because AdvanceTo takes whatever time it is given.
        EXPECT_TRUE(clock->AdvanceTo(start + at - 1ns));
        bool early = IsSignalled(event);
        EXPECT_TRUE(clock->AdvanceTo(start + at));
        bool onTime = IsSignalled(event);
        // Without this reset the event would still be set at the next call, which would then
        // report an early tick.
        ResetEvent(reinterpret_cast<HANDLE>(event));
        return !early && onTime;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DriverHarness sim;
    ManualClock::time_point start;
};

TEST(SimFrameNotifier, SignalsAManualResetEventEveryPeriod) {
    NotifierRig rig;
    ZvFrameNotifierCreateParams created = rig.Create(30000);
    ASSERT_NE(created.hEvent, 0u);
    ASSERT_NE(created.hNotifier, 0u);
    EXPECT_TRUE(rig.TicksAt(created.hEvent, 30000us));
    EXPECT_TRUE(rig.TicksAt(created.hEvent, 60000us));

    // Moves the clock directly, because TicksAt would reset the event before the two waits below.
    ASSERT_TRUE(rig.clock->AdvanceTo(rig.start + 90000us));
    EXPECT_TRUE(IsSignalled(created.hEvent));
    EXPECT_TRUE(IsSignalled(created.hEvent)) << "manual reset: stays set until reset";
    EXPECT_EQ(rig.Destroy(created.hNotifier), 0);
}

TEST(SimFrameNotifier, NewPeriodTakesEffectAtTheNextTick) {
    NotifierRig rig;
    ZvFrameNotifierCreateParams created = rig.Create(30000);
    // The update lands 10 ms in, with the first tick due at 30 ms. If the new period applied at
    // once, a tick would come by 20 ms and the early look in TicksAt would catch it.
    ASSERT_TRUE(rig.clock->AdvanceTo(rig.start + 10ms));
    ASSERT_EQ(rig.Update(created.hNotifier, 10000), 0);
    EXPECT_TRUE(rig.TicksAt(created.hEvent, 30000us)) << "the tick already due keeps its time";
    // The 10000 period counts from the tick at 30 ms: 30 + 10 = 40.
    EXPECT_TRUE(rig.TicksAt(created.hEvent, 40000us));
    // Made at 40 ms, when the tick at 50 ms is already due, so the new period first shows in the
    // one after: 50 + 45 = 95.
    ASSERT_EQ(rig.Update(created.hNotifier, 45000), 0);
    EXPECT_TRUE(rig.TicksAt(created.hEvent, 50000us));
    EXPECT_TRUE(rig.TicksAt(created.hEvent, 95000us));
}

TEST(SimFrameNotifier, SupportFollowsTheConfiguration) {
    NotifierRig rig(json{{"displays", json::array({{{"frameNotify", false}}})}});
    // The last field starts at 7, so reading 0 afterwards proves that the driver wrote the answer.
    ZvFrameNotifySupportParams support{ZV_FRAME_NOTIFY_SUPPORT_VER, kDefaultDisplayId, 7};
    ASSERT_EQ(rig.sim.driver().DmQueryFrameNotifySupport(&support), 0);
    EXPECT_EQ(support.isSupported, 0u);
    // Filled in by hand because the rig's Create expects success.
    ZvFrameNotifierCreateParams params{};
    params.version = ZV_FRAME_NOTIFIER_CREATE_VER;
    params.displayId = kDefaultDisplayId;
    params.period = 30000;
    EXPECT_EQ(rig.sim.driver().DmCreateFrameNotifier(&params), sim::kStatusNotSupported);
    EXPECT_EQ(params.hNotifier, 0u);
    EXPECT_EQ(params.hEvent, 0u);

    NotifierRig supported;
    // Cleared again so that the 1 below must come from the second driver.
    support.isSupported = 0;
    ASSERT_EQ(supported.sim.driver().DmQueryFrameNotifySupport(&support), 0);
    EXPECT_EQ(support.isSupported, 1u);
}

TEST(SimFrameNotifier, RecordsAndHandlesAreChecked) {
    NotifierRig rig;
    sim::Driver& driver = rig.sim.driver();
    ZvFrameNotifySupportParams support{ZV_FRAME_NOTIFY_SUPPORT_VER + 1, kDefaultDisplayId, 0};
    EXPECT_EQ(driver.DmQueryFrameNotifySupport(&support), sim::kStatusVersionNotSupported);
    support = {ZV_FRAME_NOTIFY_SUPPORT_VER, 0x1234, 0};
    EXPECT_EQ(driver.DmQueryFrameNotifySupport(&support), sim::kStatusInvalidDisplay);
    EXPECT_EQ(driver.DmQueryFrameNotifySupport(nullptr), sim::kStatusInvalidArgument);

    ZvFrameNotifierCreateParams create{};
    create.version = ZvRecordVersion(sizeof create, 1);
    create.displayId = kDefaultDisplayId;
    create.period = 30000;
    EXPECT_EQ(driver.DmCreateFrameNotifier(&create), sim::kStatusVersionNotSupported);
    create.version = ZV_FRAME_NOTIFIER_CREATE_VER;
    // The version is valid by now and only the period changes, so the period is what gets refused:
    // zero, one microsecond under a millisecond, and one microsecond over an hour.
    for (uint64_t period : {0ull, 999ull, 3'600'000'001ull}) {
        create.period = period;
        EXPECT_EQ(driver.DmCreateFrameNotifier(&create), sim::kStatusInvalidArgument) << period;
    }

    uint64_t notifier = rig.Create(30000).hNotifier;
    ZvFrameNotifierUpdateParams update{};
    update.version = ZV_FRAME_NOTIFIER_UPDATE_VER - 1;
    update.hNotifier = notifier;
    update.period = 30000;
    EXPECT_EQ(driver.DmUpdateFrameNotifier(&update), sim::kStatusVersionNotSupported);
    EXPECT_EQ(rig.Update(notifier, 0), sim::kStatusInvalidArgument);
    // Only one notifier exists here, so the next number up is no live handle.
    EXPECT_EQ(rig.Update(notifier + 1, 30000), sim::kStatusInvalidArgument);
    ZvFrameNotifierDestroyParams destroy{ZV_FRAME_NOTIFIER_DESTROY_VER + 0x10000, 0, notifier};
    EXPECT_EQ(driver.DmDestroyFrameNotifier(&destroy), sim::kStatusVersionNotSupported);
    // Succeeds because the destroy refused for its version left the notifier alive; after this the
    // handle is dead for both destroy and update.
    EXPECT_EQ(rig.Destroy(notifier), 0);
    EXPECT_EQ(rig.Destroy(notifier), sim::kStatusInvalidArgument);
    EXPECT_EQ(rig.Update(notifier, 30000), sim::kStatusInvalidArgument);
}

}  // namespace
