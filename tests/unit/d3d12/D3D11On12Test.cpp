// The Direct3D 11-on-12 slice as the frame dump uses it: a wrapped render target in PRESENT (both in-
// and out-state), a staging copy and a map, running in order with the frames on the Direct3D 12 queue.
#include <d3d11on12.h>

#include <gmock/gmock.h>

#include <chrono>
#include <future>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

using namespace std::chrono_literals;

// The Direct3D 11 device is created on m_gpu's own queue, so its work and the Direct3D 12 lists
// are ordered by a single queue. That also lets m_gpu.Finish() wait for Direct3D 11 work that has
// been flushed.
class D3D11On12 : public testing::Test {
  protected:
    void SetUp() override {
        IUnknown* queues[] = {m_gpu.queue()};
        ASSERT_EQ(D3D11On12CreateDevice(m_device.Get(), D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, queues,
                                        1, 0, &m_device11, &m_context, nullptr),
                  S_OK);
        // The wrapping calls are on a second interface of the same device object, reached by a
        // query rather than by another creation.
        ASSERT_EQ(m_device11.As(&m_on12), S_OK);
    }

    // Makes a single-mip texture that the CPU can read and that has no bind flags, as staging
    // usage demands. A failure is recorded and the caller receives a null pointer.
    ComPtr<ID3D11Texture2D> Staging(UINT width, UINT height, DXGI_FORMAT format) {
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = format;
        desc.SampleDesc = {1, 0};
        desc.Usage = D3D11_USAGE_STAGING;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        EXPECT_EQ(m_device11->CreateTexture2D(&desc, nullptr, &staging), S_OK);
        return staging;
    }

    // Declaration order matters: m_gpu is built from m_device, and the Direct3D 11 interfaces
    // below are released before the queue they were created on.
    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
    ComPtr<ID3D11Device> m_device11;
    ComPtr<ID3D11DeviceContext> m_context;
    ComPtr<ID3D11On12Device> m_on12;
};

// Holds a Direct3D 12 clear behind a fence, queues a Direct3D 11 copy after it, and checks that
// Map neither returns early nor sees the texture before the clear.
TEST_F(D3D11On12, CopiesAWrappedPresentTextureInOrderWithTheFrames) {
    constexpr UINT kW = 13, kH = 5;
    Target target = CreateTarget(m_device.Get(), kW, kH, DXGI_FORMAT_B8G8R8A8_UNORM);
    // CreateTarget hands the texture over in RENDER_TARGET; it must really be in PRESENT before it
    // is wrapped with that in-state.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
               D3D12_RESOURCE_STATE_PRESENT);
    m_gpu.Submit();
    const size_t mark = LogMark();

    // A frame queued behind a gate: the copy must see its result, so it has to run after it.
    ComPtr<ID3D12Fence> gate;
    ASSERT_EQ(m_device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&gate)), S_OK);
    // This wait is on the queue's side: the call returns at once, and work submitted afterwards is
    // held until the fence reaches 1.
    ASSERT_EQ(m_gpu.queue()->Wait(gate.Get(), 1), S_OK);
    // The gated frame needs its own allocator and list. m_gpu.Submit() waits for completion, which
    // cannot come before the gate is signalled further down, so it would run into its timeout.
    ComPtr<ID3D12CommandAllocator> allocator;
    ASSERT_EQ(m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
              S_OK);
    ComPtr<ID3D12GraphicsCommandList> frame;
    ASSERT_EQ(m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                          IID_PPV_ARGS(&frame)),
              S_OK);
    Transition(frame.Get(), target.texture.Get(), D3D12_RESOURCE_STATE_PRESENT,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    frame->ClearRenderTargetView(target.rtv, color, 0, nullptr);
    Transition(frame.Get(), target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
               D3D12_RESOURCE_STATE_PRESENT);
    ASSERT_EQ(frame->Close(), S_OK);
    ID3D12CommandList* lists[] = {frame.Get()};
    m_gpu.queue()->ExecuteCommandLists(1, lists);

    const D3D11_RESOURCE_FLAGS flags = {D3D11_BIND_RENDER_TARGET, 0, 0, 0};
    ComPtr<ID3D11Resource> wrapped;
    // The frame above ends in PRESENT and the next one starts there, so both states are PRESENT:
    // the texture is handed over and given back without the frames noticing.
    ASSERT_EQ(m_on12->CreateWrappedResource(target.texture.Get(), &flags, D3D12_RESOURCE_STATE_PRESENT,
                                            D3D12_RESOURCE_STATE_PRESENT, IID_PPV_ARGS(&wrapped)),
              S_OK);
    auto staging = Staging(kW, kH, DXGI_FORMAT_B8G8R8A8_UNORM);
    ID3D11Resource* acquired[] = {wrapped.Get()};
    m_on12->AcquireWrappedResources(acquired, 1);
    m_context->CopyResource(staging.Get(), wrapped.Get());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Map blocks until the copy has run, so it is called on another thread while this one stays
    // free to open the gate. The thread writes mapped by reference, so it may be read only after
    // map.get().
    auto map = std::async(std::launch::async,
                          [&] { return m_context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped); });
    EXPECT_EQ(map.wait_for(50ms), std::future_status::timeout);  // held behind the gated frame
    // Signalled from the CPU, because a signal queued behind the waiting work would never be
    // reached.
    ASSERT_EQ(gate->Signal(1), S_OK);
    ASSERT_EQ(map.get(), S_OK);
    // The pitch may be larger than the 52 bytes of a 13-texel row, so the loop steps by RowPitch
    // and not by the width.
    ASSERT_GE(mapped.RowPitch, kW * 4);
    for (UINT y = 0; y < kH; ++y) {
        const auto* row = static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch;
        for (UINT x = 0; x < kW; ++x) {
            // BGRA puts blue first in memory. The clear color scales by 255: 0.6 gives 153, 0.4
            // gives 102 and 0.2 gives 51.
            ASSERT_EQ(row[x * 4 + 0], 153) << x << "," << y;  // blue 0.6
            ASSERT_EQ(row[x * 4 + 1], 102);                   // green 0.4
            ASSERT_EQ(row[x * 4 + 2], 51);                    // red 0.2
            ASSERT_EQ(row[x * 4 + 3], 255);
        }
    }
    m_context->Unmap(staging.Get(), 0);
    // Releasing moves the texture to its out-state, and Flush then submits that work to the queue.
    // Both must come before the next Direct3D 12 list that uses the texture.
    m_on12->ReleaseWrappedResources(acquired, 1);
    m_context->Flush();

    // The texture is back in PRESENT: the next frame's barrier out of PRESENT is clean.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_PRESENT,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    m_gpu.Submit();
    EXPECT_EQ(LogSince(mark), "");
}

// Wraps with different in- and out-states, then uses a Direct3D 12 barrier and an empty log to
// show which state the release left behind.
TEST_F(D3D11On12, OutStateOtherThanInStateIsHonoured) {
    Target target = CreateTarget(m_device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    const D3D11_RESOURCE_FLAGS flags = {D3D11_BIND_RENDER_TARGET, 0, 0, 0};
    ComPtr<ID3D11Resource> wrapped;
    ASSERT_EQ(m_on12->CreateWrappedResource(target.texture.Get(), &flags, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                            D3D12_RESOURCE_STATE_COPY_SOURCE, IID_PPV_ARGS(&wrapped)),
              S_OK);
    auto staging = Staging(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    ID3D11Resource* acquired[] = {wrapped.Get()};
    const size_t mark = LogMark();
    m_on12->AcquireWrappedResources(acquired, 1);
    m_context->CopyResource(staging.Get(), wrapped.Get());
    m_on12->ReleaseWrappedResources(acquired, 1);
    m_context->Flush();
    // Waits for the flushed Direct3D 11 work on the shared queue; nothing recorded in m_gpu's own
    // list is submitted by this.
    m_gpu.Finish();
    // Left in COPY_SOURCE: a barrier from there is clean, and one from RENDER_TARGET would not be.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    m_gpu.Submit();
    EXPECT_EQ(LogSince(mark), "");
}

// The counterpart of the tests that expect an empty log: it shows that a wrong in-state is really
// reported, so their silence means something.
TEST_F(D3D11On12, WrongInStateShowsUpAsABarrierMismatch) {
    // The texture is in PRESENT but is wrapped as if it were in RENDER_TARGET.
    Target target = CreateTarget(m_device.Get(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
               D3D12_RESOURCE_STATE_PRESENT);
    m_gpu.Submit();
    const D3D11_RESOURCE_FLAGS flags = {D3D11_BIND_RENDER_TARGET, 0, 0, 0};
    ComPtr<ID3D11Resource> wrapped;
    ASSERT_EQ(m_on12->CreateWrappedResource(target.texture.Get(), &flags, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                            D3D12_RESOURCE_STATE_PRESENT, IID_PPV_ARGS(&wrapped)),
              S_OK);
    auto staging = Staging(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM);
    ID3D11Resource* acquired[] = {wrapped.Get()};
    const size_t mark = LogMark();
    m_on12->AcquireWrappedResources(acquired, 1);
    m_context->CopyResource(staging.Get(), wrapped.Get());
    m_on12->ReleaseWrappedResources(acquired, 1);
    m_context->Flush();
    // The log is read only after the queue has drained, so messages raised while the work executes
    // are included.
    m_gpu.Finish();
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("RESOURCE_BARRIER_BEFORE_AFTER_MISMATCH"));
}

TEST_F(D3D11On12, DeviceAndTextureDescriptions) {
    // This is the level the test adapter was registered with, not the 12_0 minimum that
    // CreateDevice asks for.
    EXPECT_EQ(m_device11->GetFeatureLevel(), D3D_FEATURE_LEVEL_12_1);
    EXPECT_EQ(m_device11->GetCreationFlags(), UINT(D3D11_CREATE_DEVICE_BGRA_SUPPORT));
    auto staging = Staging(9, 3, DXGI_FORMAT_R16G16B16A16_FLOAT);
    D3D11_TEXTURE2D_DESC desc;
    staging->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 9u);
    EXPECT_EQ(desc.Usage, D3D11_USAGE_STAGING);
    ComPtr<ID3D11Device> owner;
    // GetDevice hands out a counted reference, which the ComPtr releases.
    staging->GetDevice(&owner);
    EXPECT_EQ(owner.Get(), m_device11.Get());
    // A staging texture cannot be bound, and other usages are not modelled.
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    ComPtr<ID3D11Texture2D> texture;
    // The description was read back from a texture that could be created, so the added bind flag
    // is the only reason left for a refusal.
    EXPECT_EQ(m_device11->CreateTexture2D(&desc, nullptr, &texture), E_INVALIDARG);
    // A queue is required.
    ComPtr<ID3D11Device> none;
    // Passes a null queue array with a count of 0; the device and the remaining arguments are
    // acceptable.
    EXPECT_EQ(D3D11On12CreateDevice(m_device.Get(), 0, nullptr, 0, nullptr, 0, 0, &none, nullptr, nullptr),
              E_INVALIDARG);
}

}  // namespace
}  // namespace d3d12test
