// Presents: a frame latches at the first vblank at which its GPU work is done, signals the present
// event there and is scanned out once; a frame replaced before its vblank is dropped. The clock is
// moved by hand and the surfaces are cleared by the software GPU.
#include "sim/scanout/Crc32.h"
#include "unit/sim/SurfacePairTest.h"
#include "sim/driver/Status.h"

#include <sw_driver.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

constexpr std::array<float, 4> kRed = {1, 0, 0, 1};
constexpr std::array<float, 4> kGreen = {0, 1, 0, 1};
constexpr std::array<float, 4> kBlue = {0, 0, 1, 1};
// Mode 0 of RigModes: 64x32, B8G8R8A8.
const std::vector<uint8_t> kRedPixel = {0x00, 0x00, 0xFF, 0xFF};
const std::vector<uint8_t> kGreenPixel = {0x00, 0xFF, 0x00, 0xFF};
const std::vector<uint8_t> kBluePixel = {0xFF, 0x00, 0x00, 0xFF};

// The trace's checksum of a 64x32 frame of one pixel value.
std::string FrameCrc(const std::vector<uint8_t>& pixel) {
    std::vector<uint8_t> frame;
    for (int i = 0; i < 64 * 32; ++i) {
        frame.insert(frame.end(), pixel.begin(), pixel.end());
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", sim::Crc32(0, frame.data(), frame.size()));
    return hex;
}

json Scanout(ZvSurfaceHandle surface, uint64_t seq, const std::vector<uint8_t>& pixel) {
    return json{{"display", 0}, {"surface", surface}, {"seq", seq}, {"crc32", FrameCrc(pixel)}};
}

// Holds the GPU's writes to a surface back while it exists.
class SurfaceHold {
  public:
    explicit SurfaceHold(ID3D12Resource* texture) : m_texture(texture) {
        SwPixels pixels{};
        EXPECT_EQ(SwLockPixels(texture, &pixels), S_OK);
    }
    ~SurfaceHold() { Release(); }
    void Release() {
        if (m_texture) {
            SwUnlockPixels(m_texture);
            m_texture = nullptr;
        }
    }

  private:
    ID3D12Resource* m_texture;
};

class SimPresent : public SurfacePairTest {
  protected:
    void Clear(ZvSurfaceHandle surface, const std::array<float, 4>& rgba) {
        rig.RecordClear(surface, rgba);
        rig.Submit();
        rig.FinishGpu();
    }
};

TEST_F(SimPresent, EventPresentLatchesAtTheNextVblankAndIsShownOnce) {
    HANDLE presentEvent = rig.PresentEvent();
    Clear(a, kRed);
    ASSERT_EQ(rig.Present(a, ZV_PRESENT_TYPE_EVENT), 0);
    rig.FinishGpu();  // the driver's own fence signal is GPU work too

    ASSERT_TRUE(rig.clock->AdvanceTo(rig.Vblank(1) - 1ns));
    EXPECT_FALSE(IsSignalled(presentEvent));
    EXPECT_THAT(rig.Scanouts(), testing::IsEmpty());

    ASSERT_TRUE(rig.AdvanceToVblank(1));
    EXPECT_TRUE(IsSignalled(presentEvent));
    EXPECT_FALSE(IsSignalled(presentEvent)) << "auto-reset: one wait per frame";
    EXPECT_THAT(rig.Scanouts(), testing::ElementsAre(Scanout(a, 1, kRedPixel)));

    ASSERT_TRUE(rig.AdvanceToVblank(4));
    EXPECT_FALSE(IsSignalled(presentEvent)) << "nothing new latched";
    EXPECT_EQ(rig.Scanouts().size(), 1u) << "a frame is traced when it latches, not at every vblank";
}

// The present does not wait for the GPU: the frame waits for the work queued before it.
TEST_F(SimPresent, EventPresentWaitsForTheWorkAlreadyQueued) {
    HANDLE presentEvent = rig.PresentEvent();
    SurfaceHold hold(rig.Texture(a));
    rig.RecordClear(a, kGreen);
    rig.Submit();
    ASSERT_EQ(rig.Present(a, ZV_PRESENT_TYPE_EVENT), 0);

    ASSERT_TRUE(rig.AdvanceToVblank(2));
    EXPECT_FALSE(IsSignalled(presentEvent));
    EXPECT_THAT(rig.Scanouts(), testing::IsEmpty());

    hold.Release();
    rig.FinishGpu();
    ASSERT_TRUE(rig.AdvanceToVblank(3));
    EXPECT_TRUE(IsSignalled(presentEvent));
    EXPECT_THAT(rig.Scanouts(), testing::ElementsAre(Scanout(a, 1, kGreenPixel)));
}

// The list arrives open with the frame's last commands in it; the driver closes and runs it, and the
// frame latches at the first vblank after that work.
TEST_F(SimPresent, QueuedPresentClosesAndExecutesTheOpenList) {
    Clear(a, kRed);
    SurfaceHold hold(rig.Texture(a));
    rig.RecordClear(a, kBlue);
    ASSERT_EQ(rig.Present(a, ZV_PRESENT_TYPE_QUEUED), 0);
    EXPECT_NE(rig.list->Close(), S_OK) << "already closed by the driver";

    ASSERT_TRUE(rig.AdvanceToVblank(1));
    EXPECT_THAT(rig.Scanouts(), testing::IsEmpty());

    hold.Release();
    rig.FinishGpu();
    ASSERT_TRUE(rig.AdvanceToVblank(2));
    EXPECT_THAT(rig.Scanouts(), testing::ElementsAre(Scanout(a, 1, kBluePixel)))
        << "the blue clear only ever ran through the driver's execution";
}

TEST_F(SimPresent, AFrameReplacedBeforeItsVblankIsDropped) {
    Clear(a, kRed);
    Clear(b, kGreen);
    ASSERT_EQ(rig.Present(a, ZV_PRESENT_TYPE_EVENT), 0);
    ASSERT_EQ(rig.Present(b, ZV_PRESENT_TYPE_EVENT), 0);
    rig.FinishGpu();
    ASSERT_TRUE(rig.AdvanceToVblank(1));
    ASSERT_EQ(rig.Present(a, ZV_PRESENT_TYPE_EVENT), 0);
    rig.FinishGpu();
    ASSERT_TRUE(rig.AdvanceToVblank(2));

    EXPECT_THAT(rig.Scanouts(), testing::ElementsAre(Scanout(b, 2, kGreenPixel), Scanout(a, 3, kRedPixel)))
        << "seq numbers the presents, so a dropped frame leaves a gap";
    EXPECT_EQ(rig.Summary(), json::parse(R"({"presents": 3, "shown": 2, "dropped": 1, "vblanks": 2,
        "leaks": {"surfaces": 2, "registrations": 0, "displays": 1, "notifiers": 0}})"));
}

TEST_F(SimPresent, VsyncEventIsSignalledAtEveryVblank) {
    HANDLE vsync = rig.VsyncEvent();
    for (uint64_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(rig.clock->AdvanceTo(rig.Vblank(n) - 1ns));
        EXPECT_FALSE(IsSignalled(vsync)) << n;
        ASSERT_TRUE(rig.AdvanceToVblank(n));
        EXPECT_TRUE(IsSignalled(vsync)) << n;
    }
    // Mode 5 is 60000/1001 Hz: vblank 60000 falls exactly 1001 s after the mode was set.
    ASSERT_TRUE(rig.SetMode(5));
    auto start = rig.clock->Now();
    ASSERT_TRUE(rig.clock->AdvanceTo(start + 1001s - 1ns));
    ASSERT_TRUE(rig.clock->AdvanceTo(start + 1001s));
    EXPECT_EQ(rig.Summary()["vblanks"], 3 + 60000);
}

struct Refusal {
    const char* name;
    std::function<ZvStatus(DisplayRig&, ZvSurfaceHandle)> present;
    ZvStatus expected;
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.name;
}

class SimPresentRefusal : public testing::TestWithParam<Refusal> {};

// A refused present queues nothing: nothing latches and nothing is counted. The open list of a queued
// present is closed all the same, so the caller's next frame can reset it.
TEST_P(SimPresentRefusal, QueuesNothingAndLeavesTheListClosed) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_NE(surface, 0u);
    rig.RecordClear(surface, kRed);
    EXPECT_EQ(GetParam().present(rig, surface), GetParam().expected);
    EXPECT_NE(rig.list->Close(), S_OK) << "list left open";
    rig.FinishGpu();
    ASSERT_TRUE(rig.clock->Advance(1s));
    EXPECT_THAT(rig.Scanouts(), testing::IsEmpty());
    EXPECT_EQ(rig.Summary()["presents"], 0);
}

ZvStatus QueuedAfterSetMode(DisplayRig& rig, ZvSurfaceHandle surface) {
    EXPECT_TRUE(rig.SetMode(0));
    return rig.Present(surface, ZV_PRESENT_TYPE_QUEUED);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimPresentRefusal,
    testing::Values(
        Refusal{"NoModeSet",
                [](DisplayRig& rig, ZvSurfaceHandle s) { return rig.Present(s, ZV_PRESENT_TYPE_QUEUED); },
                sim::kStatusModeNotSet},
        Refusal{"UnknownSurface",
                [](DisplayRig& rig, ZvSurfaceHandle s) { return QueuedAfterSetMode(rig, s + 100); },
                sim::kStatusInvalidArgument},
        Refusal{"SurfaceOfAnotherMode",
                [](DisplayRig& rig, ZvSurfaceHandle s) {
                    ZV_DIRECT_MODE_INFO mode = rig.ModeRecord(1);  // same size, format 22
                    EXPECT_EQ(rig.driver().DmSetMode(&rig.display, &mode), 0);
                    return rig.Present(s, ZV_PRESENT_TYPE_QUEUED);
                },
                sim::kStatusInvalidArgument},
        Refusal{"DisplayReleased",
                [](DisplayRig& rig, ZvSurfaceHandle s) {
                    EXPECT_TRUE(rig.SetMode(0));
                    EXPECT_EQ(rig.driver().DmReleaseDisplay(kVendor, &rig.display), 0);
                    return rig.Present(s, ZV_PRESENT_TYPE_QUEUED);
                },
                sim::kStatusNotAcquired}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(SimPresentArguments, AreCheckedBeforeAnythingIsDone) {
    DisplayRig rig(RigConfig(RigModes()));
    ASSERT_TRUE(rig.ready());
    ZvSurfaceHandle surface = rig.CreateSurface(0);
    ASSERT_TRUE(rig.SetMode(0));
    sim::Driver& driver = rig.driver();
    ID3D12CommandQueue* queue = rig.queue.Get();
    EXPECT_EQ(driver.DmPresentSurface(nullptr, surface, 1, queue, nullptr), sim::kStatusInvalidArgument);
    for (uint32_t type : {0u, 3u}) {
        EXPECT_EQ(driver.DmPresentSurface(&rig.display, surface, type, queue, rig.list.Get()),
                  sim::kStatusInvalidArgument)
            << type;
    }
    EXPECT_EQ(driver.DmPresentSurface(&rig.display, surface, 1, nullptr, nullptr),
              sim::kStatusInvalidArgument);
    EXPECT_EQ(driver.DmPresentSurface(&rig.display, surface, 2, queue, nullptr), sim::kStatusInvalidArgument);
    EXPECT_EQ(driver.DmPresentSurface(&rig.display, surface, 2, queue, rig.list.Get()),
              sim::kStatusInvalidArgument)
        << "a queued present needs an open list";
    EXPECT_EQ(rig.Summary()["presents"], 0);
}

}  // namespace
