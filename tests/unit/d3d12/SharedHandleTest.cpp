// Shared NT handles: they keep the resource alive until closed, and any device of the same adapter opens
// the same resource from them; the display driver reads the pixels through its scan-out hook.
#include <sw_driver.h>

#include <gmock/gmock.h>

#include <cstring>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

TEST(SharedHandles, OpenReturnsTheSameResourceUntilTheHandleIsClosed) {
    auto device = CreateDevice();
    auto texture =
        CreateTexture(device.Get(), 16, 8, DXGI_FORMAT_B8G8R8A8_UNORM, D3D12_RESOURCE_STATE_PRESENT,
                      D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET, D3D12_HEAP_FLAG_SHARED);
    HANDLE handle = nullptr;
    ASSERT_EQ(device->CreateSharedHandle(texture.Get(), nullptr, GENERIC_ALL, nullptr, &handle), S_OK);
    ASSERT_NE(handle, nullptr);
    ID3D12Resource* const original = texture.Get();
    texture.Reset();  // only the handle keeps it now

    // A device asked for again on the same adapter is the same device, and opens the same resource.
    auto again = CreateDevice();
    ComPtr<ID3D12Resource> opened;
    ASSERT_EQ(again->OpenSharedHandle(handle, IID_PPV_ARGS(&opened)), S_OK);
    EXPECT_EQ(opened.Get(), original);
    EXPECT_EQ(opened->GetDesc().Width, 16u);

    ComPtr<IDXGIAdapter1> otherAdapter;
    ASSERT_EQ(
        SwRegisterAdapter(L"Other GPU", LUID{0x5AAE, 0}, D3D_FEATURE_LEVEL_12_1, 0x5A3B, 4, &otherAdapter),
        S_OK);
    ComPtr<ID3D12Device> other;
    ASSERT_EQ(D3D12CreateDevice(otherAdapter.Get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&other)), S_OK);
    ComPtr<ID3D12Resource> fromOther;
    EXPECT_EQ(other->OpenSharedHandle(handle, IID_PPV_ARGS(&fromOther)), E_INVALIDARG);

    ASSERT_TRUE(CloseHandle(handle));
    EXPECT_EQ(again->OpenSharedHandle(handle, IID_PPV_ARGS(&fromOther)), E_INVALIDARG);
    // Our reference from before the close still works.
    EXPECT_EQ(opened->GetDesc().Height, 8u);
}

TEST(SharedHandles, OnlySharedHeapsCanBeShared) {
    auto device = CreateDevice();
    auto texture = CreateTexture(device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D12_RESOURCE_STATE_COMMON);
    HANDLE handle = nullptr;
    const size_t mark = LogMark();
    EXPECT_EQ(device->CreateSharedHandle(texture.Get(), nullptr, GENERIC_ALL, nullptr, &handle),
              E_INVALIDARG);
    EXPECT_EQ(handle, nullptr);
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("D3D12_HEAP_FLAG_SHARED"));
}

TEST(SharedHandles, ScanOutSeesWhatTheGpuRendered) {
    auto device = CreateDevice();
    Gpu gpu(device.Get());
    Target target = CreateTarget(device.Get(), 7, 3, DXGI_FORMAT_R10G10B10A2_UNORM);
    const float red[4] = {1, 0, 0, 1};
    gpu.list()->ClearRenderTargetView(target.rtv, red, 0, nullptr);
    gpu.Submit();
    SwPixels pixels;
    ASSERT_EQ(SwLockPixels(target.texture.Get(), &pixels), S_OK);
    EXPECT_EQ(pixels.format, DXGI_FORMAT_R10G10B10A2_UNORM);
    EXPECT_EQ(pixels.width, 7u);
    EXPECT_EQ(pixels.height, 3u);
    EXPECT_GE(pixels.rowPitch, 7u * 4);
    const auto* row = static_cast<const uint8_t*>(pixels.data) + 2 * pixels.rowPitch;
    uint32_t last;
    std::memcpy(&last, row + 6 * 4, 4);
    EXPECT_EQ(last, 0xC00003FFu);  // red 1023, alpha 3
    SwUnlockPixels(target.texture.Get());
}

}  // namespace
}  // namespace d3d12test
