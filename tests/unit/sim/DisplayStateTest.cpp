// Display states: off stops vblanks and presents until on, blank keeps the timing but shows black of
// the surface's format until unblank.
#include "unit/sim/DisplayRig.h"
#include "sim/config/DisplayStates.h"
#include "sim/driver/Status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

ZvStatus SetState(DisplayRig& rig, uint32_t state) {
    return rig.driver().DmSetDisplayState(&rig.display, state);
}

TEST(SimDisplayState, OffStopsVblanksAndPresentsUntilOn) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_TRUE(rig.SetMode(0));
    HANDLE vsync = rig.VsyncEvent();
    HANDLE presentEvent = rig.PresentEvent();
    ASSERT_TRUE(rig.AdvanceToVblank(1));
    EXPECT_TRUE(IsSignalled(vsync));

    ASSERT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
    ASSERT_EQ(SetState(rig, ZV_DISPLAY_STATE_OFF), 0);
    EXPECT_TRUE(IsSignalled(presentEvent)) << "the frame cut off is given up at once, not left waiting";
    // A frame presented to the dark panel is taken and dropped at once: the caller's pacing goes on.
    ASSERT_EQ(ResetEvent(presentEvent), TRUE);
    EXPECT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
    EXPECT_TRUE(IsSignalled(presentEvent));
    EXPECT_EQ(SetState(rig, ZV_DISPLAY_STATE_UNBLANK), 0);
    ASSERT_EQ(ResetEvent(presentEvent), TRUE);
    EXPECT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0) << "unblank is not on";
    EXPECT_TRUE(IsSignalled(presentEvent));
    ASSERT_TRUE(rig.AdvanceToVblank(10));
    EXPECT_FALSE(IsSignalled(vsync));

    // Back on, the display starts its vblanks afresh from that moment.
    auto on = rig.clock->Now() + 3ms;
    ASSERT_TRUE(rig.clock->AdvanceTo(on));
    ASSERT_EQ(SetState(rig, ZV_DISPLAY_STATE_ON), 0);
    ASSERT_TRUE(rig.clock->AdvanceTo(on + 11111111ns));
    EXPECT_FALSE(IsSignalled(vsync));
    ASSERT_TRUE(rig.clock->AdvanceTo(on + 11111112ns));
    EXPECT_TRUE(IsSignalled(vsync));
    EXPECT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);

    EXPECT_THAT(rig.Scanouts(), testing::IsEmpty()) << "the frame waiting when the display went off";
    json summary = rig.Summary();
    EXPECT_EQ(summary["vblanks"], 2);
    EXPECT_EQ(summary["presents"], 4);
    EXPECT_EQ(summary["dropped"], 4)
        << "the frame cut off by off, the two presented while off, and the one pending at shutdown";
}

TEST(SimDisplayState, UnknownStatesAndUnacquiredDisplaysAreRefused) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    EXPECT_EQ(SetState(rig, 4), sim::kStatusInvalidArgument);
    EXPECT_EQ(rig.driver().DmSetDisplayState(nullptr, 0), sim::kStatusInvalidArgument);
    ASSERT_EQ(rig.driver().DmReleaseDisplay(kVendor, &rig.display), 0);
    EXPECT_EQ(SetState(rig, ZV_DISPLAY_STATE_ON), sim::kStatusNotAcquired);
}

// The table the driver, the panel window and zvsim's report share: each value switches its own half
// only, and the name is the first of unplugged, off, blanked, on that applies.
TEST(SimDisplayState, EachValueSwitchesOnlyPowerOrBlanking) {
    struct Case {
        uint32_t state;
        bool poweredOnBefore, blankedBefore;
        bool applied, poweredOn, blanked;
    };
    const Case cases[] = {
        {ZV_DISPLAY_STATE_ON, false, true, true, true, true},
        {ZV_DISPLAY_STATE_OFF, true, true, true, false, true},
        {ZV_DISPLAY_STATE_UNBLANK, false, true, true, false, false},
        {ZV_DISPLAY_STATE_BLANK, false, false, true, false, true},
        {4, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        bool poweredOn = c.poweredOnBefore, blanked = c.blankedBefore;
        EXPECT_EQ(sim::ApplyDisplayState(c.state, poweredOn, blanked), c.applied) << c.state;
        EXPECT_EQ(poweredOn, c.poweredOn) << c.state;
        EXPECT_EQ(blanked, c.blanked) << c.state;
    }
    using sim::ShownStateName;
    using sim::ShownStateOf;
    EXPECT_STREQ(ShownStateName(ShownStateOf(false, false, true)), "unplugged");
    EXPECT_STREQ(ShownStateName(ShownStateOf(true, false, true)), "off");
    EXPECT_STREQ(ShownStateName(ShownStateOf(true, true, true)), "blanked");
    EXPECT_STREQ(ShownStateName(ShownStateOf(true, true, false)), "on");
}

class SimBlank : public testing::TestWithParam<size_t> {};

// What a blanked display shows is exactly what the GPU stores for opaque black in that format.
TEST_P(SimBlank, ShowsBlackOfTheSurfaceFormatUntilUnblank) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(GetParam());
    ASSERT_TRUE(rig.SetMode(GetParam()));
    HANDLE vsync = rig.VsyncEvent();
    auto showFrame = [&](const std::array<float, 4>& rgba, uint64_t vblank) {
        rig.RecordClear(surface, rgba);
        rig.Submit();
        ASSERT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
        rig.FinishGpu();
        ASSERT_TRUE(rig.AdvanceToVblank(vblank));
    };
    showFrame({0, 0, 0, 1}, 1);
    showFrame({1, 0.5f, 0.25f, 1}, 2);
    ASSERT_EQ(SetState(rig, ZV_DISPLAY_STATE_BLANK), 0);
    ResetEvent(vsync);
    showFrame({1, 0.5f, 0.25f, 1}, 3);
    EXPECT_TRUE(IsSignalled(vsync)) << "blank keeps the timing";
    ASSERT_EQ(SetState(rig, ZV_DISPLAY_STATE_UNBLANK), 0);
    showFrame({1, 0.5f, 0.25f, 1}, 4);

    std::vector<json> scanouts = rig.Scanouts();
    ASSERT_EQ(scanouts.size(), 4u);
    std::string black = scanouts[0]["crc32"], colour = scanouts[1]["crc32"];
    EXPECT_NE(black, colour);
    EXPECT_EQ(scanouts[2]["crc32"], black);
    EXPECT_EQ(scanouts[3]["crc32"], colour);
}

// RigModes 0-4: formats 21, 22, 31, 32 and 113.
INSTANTIATE_TEST_SUITE_P(EveryFormat, SimBlank, testing::Values(0, 1, 2, 3, 4));

}  // namespace
