// The queue runs on its own thread, in submission order, and fences behave as on a GPU: CPU and queue
// signals, waits, events set on completion, and a null event that blocks.
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <thread>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

using namespace std::chrono_literals;

class Queue : public testing::Test {
  protected:
    ComPtr<ID3D12Fence> NewFence(UINT64 initial = 0) {
        ComPtr<ID3D12Fence> fence;
        EXPECT_EQ(m_device->CreateFence(initial, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
        return fence;
    }
    // A closed list that clears the target to `value` in red.
    ComPtr<ID3D12GraphicsCommandList> ClearList(const Target& target, float value) {
        ComPtr<ID3D12CommandAllocator> allocator;
        EXPECT_EQ(m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
                  S_OK);
        m_allocators.push_back(allocator);
        ComPtr<ID3D12GraphicsCommandList> list;
        EXPECT_EQ(m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                              IID_PPV_ARGS(&list)),
                  S_OK);
        const float color[4] = {value, 0, 0, 1};
        list->ClearRenderTargetView(target.rtv, color, 0, nullptr);
        EXPECT_EQ(list->Close(), S_OK);
        return list;
    }

    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
    std::vector<ComPtr<ID3D12CommandAllocator>> m_allocators;
};

TEST_F(Queue, FenceValuesEventsAndBlockingWaits) {
    auto fence = NewFence(5);
    EXPECT_EQ(fence->GetCompletedValue(), 5u);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A value already reached sets the event at once.
    ASSERT_EQ(fence->SetEventOnCompletion(3, event), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // A later value sets it when a signal reaches or passes it.
    ASSERT_EQ(fence->SetEventOnCompletion(8, event), S_OK);
    ASSERT_EQ(fence->Signal(7), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
    ASSERT_EQ(m_gpu.queue()->Signal(fence.Get(), 9), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(fence->GetCompletedValue(), 9u);
    CloseHandle(event);

    // Without an event the call blocks until the value is reached.
    auto waiter = std::async(std::launch::async, [&] { return fence->SetEventOnCompletion(12, nullptr); });
    EXPECT_EQ(waiter.wait_for(30ms), std::future_status::timeout);
    ASSERT_EQ(fence->Signal(12), S_OK);
    EXPECT_EQ(waiter.get(), S_OK);
}

TEST_F(Queue, WorkRunsAsynchronouslyAndInOrder) {
    Target target = CreateTarget(m_device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    auto gate = NewFence();
    auto done = NewFence();
    // The queue holds everything behind a wait on a fence only the CPU signals.
    ASSERT_EQ(m_gpu.queue()->Wait(gate.Get(), 1), S_OK);
    std::vector<ComPtr<ID3D12GraphicsCommandList>> lists;
    for (float value : {0.2f, 0.4f, 0.6f}) lists.push_back(ClearList(target, value));
    UINT64 value = 0;
    for (auto& list : lists) {
        ID3D12CommandList* one[] = {list.Get()};
        m_gpu.queue()->ExecuteCommandLists(1, one);
        ASSERT_EQ(m_gpu.queue()->Signal(done.Get(), ++value), S_OK);
    }
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(done->GetCompletedValue(), 0u);  // nothing ran yet: the queue is behind the gate
    ASSERT_EQ(gate->Signal(1), S_OK);
    m_gpu.Finish();
    EXPECT_EQ(done->GetCompletedValue(), 3u);
    const auto bytes = ReadRenderTarget(m_gpu, target.texture.Get());
    EXPECT_EQ(bytes[0], 153);  // the last clear, 0.6 * 255 + 0.5, wins
}

TEST_F(Queue, SignalsLandInOrderWithTheWorkBeforeThem) {
    Target target = CreateTarget(m_device.Get(), 512, 512, DXGI_FORMAT_R8G8B8A8_UNORM);
    auto fence = NewFence();
    auto list = ClearList(target, 1.0f);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (UINT64 value = 1; value <= 20; ++value) {
        ID3D12CommandList* one[] = {list.Get()};
        m_gpu.queue()->ExecuteCommandLists(1, one);
        ASSERT_EQ(m_gpu.queue()->Signal(fence.Get(), value), S_OK);
    }
    // Completed values only ever grow while the queue works through the submissions.
    UINT64 last = 0;
    while (last < 20) {
        const UINT64 now = fence->GetCompletedValue();
        ASSERT_GE(now, last);
        last = now;
    }
    ASSERT_EQ(fence->SetEventOnCompletion(20, event), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST_F(Queue, WaitOnAFenceAnotherQueueSignals) {
    ComPtr<ID3D12CommandQueue> second;
    const D3D12_COMMAND_QUEUE_DESC desc = {D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE,
                                           0};
    ASSERT_EQ(m_device->CreateCommandQueue(&desc, IID_PPV_ARGS(&second)), S_OK);
    EXPECT_EQ(second->GetDesc().Type, D3D12_COMMAND_LIST_TYPE_DIRECT);
    auto shared = NewFence();
    auto after = NewFence();
    auto gate = NewFence();
    ASSERT_EQ(second->Wait(gate.Get(), 1), S_OK);
    ASSERT_EQ(second->Signal(shared.Get(), 1), S_OK);
    ASSERT_EQ(m_gpu.queue()->Wait(shared.Get(), 1), S_OK);
    ASSERT_EQ(m_gpu.queue()->Signal(after.Get(), 1), S_OK);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(after->GetCompletedValue(), 0u);
    ASSERT_EQ(gate->Signal(1), S_OK);
    ASSERT_EQ(after->SetEventOnCompletion(1, nullptr), S_OK);
    EXPECT_EQ(shared->GetCompletedValue(), 1u);
}

}  // namespace
}  // namespace d3d12test
