// Device removal through the driver hook: from then on the calls that report it return
// DXGI_ERROR_DEVICE_REMOVED, fences read UINT64_MAX and nothing more executes. Runs on an adapter of its
// own so the other tests keep a working device.
#include <sw_driver.h>

#include <gmock/gmock.h>

#include <future>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

// Takes a device away while fences, waits and queued work depend on it, then checks what callers
// can still observe. Each test gets its device from the fixture and prepares its objects first,
// because creation calls fail once SwRemoveDevice has run. The tests then look at the reason code,
// the waiters, the later calls, the pixels behind unfinished work, and a device on another
// adapter.
constexpr HRESULT kReason = DXGI_ERROR_DEVICE_HUNG;

// Googletest builds a new fixture for each test, so SetUp registers the adapter again and hands
// every test a device that still works. A failed ASSERT in SetUp keeps the test body from running
// on null pointers.
class DeviceRemoval : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            SwRegisterAdapter(L"Removal GPU", LUID{0xDEAD, 0}, D3D_FEATURE_LEVEL_12_1, 0x5A3B, 5, &m_adapter),
            S_OK);
        ASSERT_EQ(D3D12CreateDevice(m_adapter.Get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&m_device)), S_OK);
    }
    ComPtr<IDXGIAdapter1> m_adapter;
    ComPtr<ID3D12Device> m_device;
};

TEST_F(DeviceRemoval, CallsReportItAndWaitersAreReleased) {
    Gpu gpu(m_device.Get());
    ComPtr<ID3D12Fence> fence;
    ASSERT_EQ(m_device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
    // Auto-reset and initially unset: the first successful wait below consumes the signal, so the
    // second can succeed only if the event was set again.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(fence->SetEventOnCompletion(10, event), S_OK);
    // A null event makes the call itself block, so it needs a thread of its own while the test
    // goes on to remove the device.
    auto blocked = std::async(std::launch::async, [&] { return fence->SetEventOnCompletion(20, nullptr); });
    EXPECT_EQ(m_device->GetDeviceRemovedReason(), S_OK);

    ASSERT_EQ(SwRemoveDevice(m_device.Get(), kReason), S_OK);

    EXPECT_EQ(m_device->GetDeviceRemovedReason(), kReason);
    // UINT64_MAX is at or past any awaited value, so the waits for 10 and 20 both count as
    // reached.
    EXPECT_EQ(fence->GetCompletedValue(), UINT64_MAX);
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);  // the pending event fired
    EXPECT_EQ(blocked.get(), DXGI_ERROR_DEVICE_REMOVED);         // and the blocked wait returned
    // The call fails but still sets the event. The zero timeout in the next check means it must be
    // set by the time the call returns.
    EXPECT_EQ(fence->SetEventOnCompletion(30, event), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);

    // What a frame does: Close, Signal and the creation calls report the removal.
    EXPECT_EQ(gpu.list()->Close(), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(gpu.queue()->Signal(fence.Get(), 1), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(fence->Signal(1), DXGI_ERROR_DEVICE_REMOVED);
    ComPtr<ID3D12Resource> buffer;
    const D3D12_HEAP_PROPERTIES heap = {D3D12_HEAP_TYPE_UPLOAD, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                        D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    // A valid 64-byte buffer in the state an upload heap requires, so the refusal can come only
    // from the removal.
    const D3D12_RESOURCE_DESC desc = {D3D12_RESOURCE_DIMENSION_BUFFER,
                                      0,
                                      64,
                                      1,
                                      1,
                                      1,
                                      DXGI_FORMAT_UNKNOWN,
                                      {1, 0},
                                      D3D12_TEXTURE_LAYOUT_ROW_MAJOR,
                                      D3D12_RESOURCE_FLAG_NONE};
    EXPECT_EQ(
        m_device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                          D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&buffer)),
        DXGI_ERROR_DEVICE_REMOVED);
    ComPtr<ID3D12CommandAllocator> allocator;
    EXPECT_EQ(m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
              DXGI_ERROR_DEVICE_REMOVED);
}

TEST_F(DeviceRemoval, RemovedWorkDoesNotRunAndANewDeviceStartsAfresh) {
    Target target = CreateTarget(m_device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    Gpu gpu(m_device.Get());
    ComPtr<ID3D12Fence> gate;
    ASSERT_EQ(m_device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&gate)), S_OK);
    // The gate stays at 0, so everything queued after this wait is held back.
    ASSERT_EQ(gpu.queue()->Wait(gate.Get(), 1), S_OK);
    const float white[4] = {1, 1, 1, 1};
    gpu.list()->ClearRenderTargetView(target.rtv, white, 0, nullptr);
    ASSERT_EQ(gpu.list()->Close(), S_OK);
    ID3D12CommandList* lists[] = {gpu.list()};
    // Executed directly instead of through Submit, which waits for the GPU and would block behind
    // the gate.
    gpu.queue()->ExecuteCommandLists(1, lists);
    // Removed while the clear still waits behind the gate: it never runs.
    ASSERT_EQ(SwRemoveDevice(m_device.Get(), kReason), S_OK);
    // The pixels are read through the driver because a removed device can run no copy. A finished
    // white clear would have stored 255 in the first byte.
    SwPixels pixels;
    ASSERT_EQ(SwLockPixels(target.texture.Get(), &pixels), S_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(pixels.data)[0], 0);
    SwUnlockPixels(target.texture.Get());

    ComPtr<ID3D12Device> fresh;
    ASSERT_EQ(D3D12CreateDevice(m_adapter.Get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&fresh)), S_OK);
    // m_device still holds the removed object, so its address cannot have been reused and the
    // comparison is meaningful.
    EXPECT_NE(fresh.Get(), m_device.Get());
    EXPECT_EQ(fresh->GetDeviceRemovedReason(), S_OK);
}

TEST_F(DeviceRemoval, OnlyTheAdapterOfTheDeviceIsAffected) {
    auto other = CreateDevice();  // on the test process's main adapter
    ASSERT_EQ(SwRemoveDevice(m_device.Get(), kReason), S_OK);
    EXPECT_EQ(other->GetDeviceRemovedReason(), S_OK);
    EXPECT_EQ(SwRemoveDevice(nullptr, kReason), E_INVALIDARG);
}

}  // namespace
}  // namespace d3d12test
