// A queue's wait on a fence sleeps until the fence changes or the wait is called off: it is woken,
// it does not look again every few milliseconds, and a queue released mid-wait goes away.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "d3d12/Fence.h"
#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

using namespace std::chrono_literals;

ComPtr<ID3D12Fence> NewFence(ID3D12Device* device) {
    ComPtr<ID3D12Fence> fence;
    EXPECT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
    return fence;
}

// Runs WaitFor(value) on a thread of its own, counting how often the wait asks whether to give up.
struct BlockedWait {
    BlockedWait(sw::Fence* fence, uint64_t value) {
        result = std::async(std::launch::async, [this, fence, value] {
            return fence->WaitFor(value, [this] {
                ++asked;
                return abandoned.load();
            });
        });
        while (asked == 0) std::this_thread::yield();
    }

    std::atomic<int> asked{0};
    std::atomic<bool> abandoned{false};
    std::future<bool> result;
};

TEST(FenceWait, SleepsUntilSignalledOrWokenToGiveUp) {
    ComPtr<ID3D12Device> device = CreateDevice();
    ComPtr<ID3D12Fence> fence = NewFence(device.Get());
    sw::Fence* sw = sw::Fence::FromInterface(fence.Get());
    ASSERT_NE(sw, nullptr);

    // Reached: a signal at or past the value ends the wait with true; one short of it does not.
    BlockedWait reached(sw, 3);
    ASSERT_EQ(fence->Signal(2), S_OK);
    EXPECT_EQ(reached.result.wait_for(50ms), std::future_status::timeout);
    ASSERT_EQ(fence->Signal(3), S_OK);
    EXPECT_TRUE(reached.result.get());

    // Called off: nothing wakes the wait but the fence, so in 100 ms it asks once (a spurious wake
    // may add one); a 5 ms poll would have asked some twenty times. WakeWaiters ends it with false.
    BlockedWait abandoned(sw, 10);
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(abandoned.asked.load(), 2);
    abandoned.abandoned = true;
    sw->WakeWaiters();
    EXPECT_FALSE(abandoned.result.get());
}

TEST(FenceWait, QueueReleasedWhileWaitingOnAFenceNobodySignalsGoesAway) {
    ComPtr<ID3D12Device> device = CreateDevice();
    ComPtr<ID3D12Fence> never = NewFence(device.Get());
    ComPtr<ID3D12CommandQueue> queue;
    const D3D12_COMMAND_QUEUE_DESC desc = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE,
                                           0};
    ASSERT_EQ(device->CreateCommandQueue(&desc, IID_PPV_ARGS(&queue)), S_OK);
    ASSERT_EQ(queue->Wait(never.Get(), 1), S_OK);
    std::this_thread::sleep_for(20ms);  // let the worker block in the wait
    // The queue's last reference: its destructor calls the wait off and joins its worker, which
    // only returns if the wait is woken (without the wake this hangs until the test times out).
    EXPECT_EQ(queue.Reset(), 0u);
    EXPECT_EQ(never->GetCompletedValue(), 0u);
}

}  // namespace
}  // namespace d3d12test
