// Scan-out off the timing thread: the sinks see each frame exactly as it latched even while the GPU
// is asked to draw over it, and the trace's line is stamped with the vblank the frame latched at.
#include "sim/scanout/Crc32.h"
#include "unit/sim/SurfacePairTest.h"
#include "sim/scanout/ScanoutSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

constexpr std::array<float, 4> kRed = {1, 0, 0, 1};
constexpr std::array<float, 4> kGreen = {0, 1, 0, 1};
constexpr uint32_t kRedBgra = 0xFFFF0000;  // B8G8R8A8 red, read as a little-endian word

// Stops in its first frame until opened, and keeps the first pixel of every frame it saw.
class GateSink final : public sim::ScanoutSink {
  public:
    void OnScanout(const sim::ScanoutFrame& frame) override {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        uint32_t pixel = 0;
        if (frame.pixels) {
            std::memcpy(&pixel, frame.pixels->data, sizeof pixel);
        }
        m_firstPixels.push_back(pixel);
    }
    bool WaitEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return m_entered; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::vector<uint32_t> firstPixels() {
        std::lock_guard lock(m_mutex);
        return m_firstPixels;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
    std::vector<uint32_t> m_firstPixels;
};

class SimScanout : public SurfacePairTest {
  protected:
    void PresentCleared(ZvSurfaceHandle surface, const std::array<float, 4>& rgba) {
        rig.RecordClear(surface, rgba);
        rig.Submit();
        ASSERT_EQ(rig.Present(surface, ZV_PRESENT_TYPE_EVENT), 0);
        rig.FinishGpu();
    }
};

TEST_F(SimScanout, SinksSeeTheFrameAsItLatchedWhileTheGpuWaitsToDrawOverIt) {
    auto gate = std::make_shared<GateSink>();
    rig.driver().AddScanoutSink(gate);
    PresentCleared(a, kRed);
    ASSERT_TRUE(rig.AdvanceToVblank(1));
    ASSERT_TRUE(gate->WaitEntered());

    // The next frame's drawing into the same surface must wait for the sinks.
    rig.RecordClear(a, kGreen);
    rig.Submit();
    ComPtr<ID3D12Fence> fence;
    ASSERT_EQ(rig.device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
    ASSERT_EQ(rig.queue->Signal(fence.Get(), 1), S_OK);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(fence->SetEventOnCompletion(1, done), S_OK);
    EXPECT_EQ(WaitForSingleObject(done, 100), static_cast<DWORD>(WAIT_TIMEOUT))
        << "drew over a frame being read";

    gate->Open();
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0)
        << "the surface was let go once the sinks were done";
    CloseHandle(done);
    EXPECT_THAT(gate->firstPixels(), testing::ElementsAre(kRedBgra));
    ASSERT_EQ(rig.Scanouts().size(), 1u);
    std::vector<uint8_t> red(64 * 32 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        std::memcpy(&red[i], &kRedBgra, 4);
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", sim::Crc32(0, red.data(), red.size()));
    EXPECT_EQ(rig.Scanouts()[0]["crc32"], hex);
}

// A timing thread that wakes late, or sleeps through vblanks, still stamps the line with the vblank
// at which the frame latched: latency is measured present to latch, not present to checksum.
TEST_F(SimScanout, LineIsStampedWithTheVblankTheFrameLatchedAt) {
    PresentCleared(a, kRed);
    ASSERT_TRUE(rig.clock->AdvanceTo(rig.Vblank(1) + 3ms));
    PresentCleared(b, kGreen);
    ASSERT_TRUE(rig.clock->AdvanceTo(rig.Vblank(3) + 5ms));  // vblanks 2 and 3 handled as one

    std::vector<int64_t> stamps;
    for (const json& line : rig.sim.TraceLines()) {
        if (line.contains("scanout")) {
            stamps.push_back(line["t_us"]);
        }
    }
    ASSERT_EQ(stamps.size(), 2u);
    const auto between = std::chrono::duration_cast<std::chrono::microseconds>(rig.Vblank(3) - rig.Vblank(1));
    EXPECT_NEAR(stamps[1] - stamps[0], between.count(), 1);
}

}  // namespace
