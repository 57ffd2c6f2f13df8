// What the debug layer reports: each misuse below produces its own validation message in the debug
// log, and correct use produces none.
#include <gmock/gmock.h>

#include <functional>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

// Provokes misuse of lists, allocators, barriers and resource states, and looks for the matching
// text in the debug log. Nearly all the tests share one pattern: set up, take LogMark, do the
// thing under test, then search LogSince for a substring or expect it to be empty. The fixture
// gives each test a fresh device and Gpu, whose list is used again after each Submit. Tests that
// break a list's or an allocator's own life cycle create separate ones, so the fixture's list
// stays usable. Resource states carry over from one submission to the next, which several tests
// depend on.
constexpr UINT kSize = 8;

// A clear into a texture that is in RENDER_TARGET, recorded the right way.
void RecordClear(ID3D12GraphicsCommandList* list, const Target& target) {
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    list->ClearRenderTargetView(target.rtv, color, 0, nullptr);
}

class Validation : public testing::Test {
  public:
    // Public because the case lambdas reach these members through a Validation reference, which
    // protected access would not allow from a test's derived class. The device must be declared
    // first, since m_gpu is built from it.
    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

TEST_F(Validation, CorrectFrameLogsNothing) {
    Target target = CreateTarget(m_device.Get(), kSize, kSize, DXGI_FORMAT_B8G8R8A8_UNORM);
    const Pipeline pipeline = ColorPipeline(m_device.Get(), {DXGI_FORMAT_B8G8R8A8_UNORM});
    // 24 floats make three vertices of 8 floats each, matching the 8 and 3 passed to RecordDraw.
    auto vertices = VertexBuffer(m_device.Get(),
                                 {0, 1, 0, 1, 1, 1, 1, 1, 1, -1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 1, 1, 1, 1, 1});
    const size_t mark = LogMark();
    RecordClear(m_gpu.list(), target);
    RecordDraw(m_gpu.list(), target, kSize, kSize, pipeline, vertices.Get(), 8, 3);
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
               D3D12_RESOURCE_STATE_PRESENT);
    m_gpu.Submit();
    // The before-state is what the previous submission left behind. This second round shows that
    // the tracked state survives a Submit, and the clear after it needs RENDER_TARGET again.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_PRESENT,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    RecordClear(m_gpu.list(), target);
    m_gpu.Submit();
    EXPECT_EQ(LogSince(mark), "");
}

TEST_F(Validation, BarrierFromTheWrongState) {
    Target target = CreateTarget(m_device.Get(), kSize, kSize, DXGI_FORMAT_B8G8R8A8_UNORM);
    const size_t mark = LogMark();
    // The texture is in RENDER_TARGET, not PRESENT.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_PRESENT,
               D3D12_RESOURCE_STATE_COPY_SOURCE);
    m_gpu.Submit();
    // Read after Submit, since the before-state is compared with the state the texture has when
    // the barrier executes.
    const std::string log = LogSince(mark);
    EXPECT_THAT(log, testing::HasSubstr("RESOURCE_BARRIER_BEFORE_AFTER_MISMATCH"));
    EXPECT_THAT(log, testing::HasSubstr("current state (RENDER_TARGET)"));
    // The GPU applies the barrier anyway: from COPY_SOURCE on, all is consistent again.
    const size_t after = LogMark();
    // Had the wrong barrier been dropped, the texture would still be in RENDER_TARGET and this one
    // would log a mismatch of its own.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_COPY_SOURCE,
               D3D12_RESOURCE_STATE_RENDER_TARGET);
    m_gpu.Submit();
    EXPECT_EQ(LogSince(after), "");
}

TEST_F(Validation, ResetOfAnOpenListAndCloseOfAClosedOne) {
    // A separate list and allocator, because the steps below depend on exactly which of the two is
    // open at each point.
    ComPtr<ID3D12CommandAllocator> allocator;
    ASSERT_EQ(m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
              S_OK);
    ComPtr<ID3D12GraphicsCommandList> list;
    ASSERT_EQ(m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                          IID_PPV_ARGS(&list)),
              S_OK);
    size_t mark = LogMark();
    // The refused Reset leaves the list open and recording, which is why the allocator still
    // counts as in use and why Close succeeds further down.
    EXPECT_EQ(list->Reset(allocator.Get(), nullptr), E_FAIL);  // lists are created open
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("COMMAND_LIST_OPEN"));

    mark = LogMark();
    EXPECT_EQ(allocator->Reset(), E_FAIL);  // a list still records on it
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("COMMAND_ALLOCATOR_SYNC"));

    ASSERT_EQ(list->Close(), S_OK);
    mark = LogMark();
    // Closing twice is refused but does no harm to the list: it stays closed, so the Reset that
    // follows is accepted.
    EXPECT_EQ(list->Close(), E_FAIL);
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("already closed"));
    EXPECT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
}

TEST_F(Validation, DrawIntoATargetNotInRenderTarget) {
    Target target = CreateTarget(m_device.Get(), kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM);
    const Pipeline pipeline = ColorPipeline(m_device.Get(), {DXGI_FORMAT_R8G8B8A8_UNORM});
    auto vertices = VertexBuffer(m_device.Get(),
                                 {0, 1, 0, 1, 1, 1, 1, 1, 1, -1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 1, 1, 1, 1, 1});
    // Recorded on the same list ahead of the draw, so the target is already in PRESENT when the
    // draw executes. Nothing moves it back, and the second half of the test relies on that.
    Transition(m_gpu.list(), target.texture.Get(), D3D12_RESOURCE_STATE_RENDER_TARGET,
               D3D12_RESOURCE_STATE_PRESENT);
    const size_t mark = LogMark();
    RecordDraw(m_gpu.list(), target, kSize, kSize, pipeline, vertices.Get(), 8, 3);
    m_gpu.Submit();
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("RENDER_TARGET_STATE"));

    // Draws that run together still each say so.
    const size_t again = LogMark();
    // With a vertex count of 0 this call serves to bind the state for the draws below and must not
    // add a message: the total expected is three, one for each of them.
    RecordDraw(m_gpu.list(), target, kSize, kSize, pipeline, vertices.Get(), 8, 0);
    for (UINT first : {0u, 3u, 6u}) m_gpu.list()->DrawInstanced(3, 1, first, 0);
    m_gpu.Submit();
    const std::string log = LogSince(again);
    size_t said = 0;
    // Counts occurrences by searching again one character past the last hit, until find returns
    // npos. Three messages give three hits, and the fourth search ends the loop.
    for (size_t at = log.find("RENDER_TARGET_STATE"); at != std::string::npos;
         at = log.find("RENDER_TARGET_STATE", at + 1))
        ++said;
    EXPECT_EQ(said, 3u);
}

TEST_F(Validation, SampleFromATextureNotInAShaderResourceState) {
    Target target = CreateTarget(m_device.Get(), kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM);
    const Pipeline pipeline = ImagePipeline(
        m_device.Get(), {DXGI_FORMAT_R8G8B8A8_UNORM},
        PointSampler(D3D12_TEXTURE_ADDRESS_MODE_BORDER, D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK));
    // Left in COPY_DEST after its upload, as if the barrier to PIXEL_SHADER_RESOURCE were forgotten.
    auto picture = CreateTexture(m_device.Get(), 2, 2, DXGI_FORMAT_R8G8B8A8_UNORM,
                                 D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_FLAG_NONE);
    // Two by two pixels of four bytes each make the 16 bytes.
    WriteTexture(m_gpu, picture.Get(), std::vector<uint8_t>(16, 0x80), D3D12_RESOURCE_STATE_COPY_DEST);
    // The name is set so that the test can check that the message tells which resource is at
    // fault.
    picture->SetName(L"forgotten.png");
    ComPtr<ID3D12DescriptorHeap> heap;
    // Must be shader visible, because the draw binds this heap for the pixel shader to read from.
    const D3D12_DESCRIPTOR_HEAP_DESC desc = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                             D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
    ASSERT_EQ(m_device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
    m_device->CreateShaderResourceView(picture.Get(), nullptr, heap->GetCPUDescriptorHandleForHeapStart());
    auto vertices = VertexBuffer(m_device.Get(), {-1, 1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 1, -1, -1, 0, 1, 0, 1});
    // Taken after the upload, so that just the draw's messages are searched.
    const size_t mark = LogMark();
    RecordDraw(m_gpu.list(), target, kSize, kSize, pipeline, vertices.Get(), 6, 3, heap.Get());
    m_gpu.Submit();
    const std::string log = LogSince(mark);
    EXPECT_THAT(log, testing::HasSubstr("TEXTURE_NOT_SHADER_RESOURCE"));
    EXPECT_THAT(log, testing::HasSubstr("'forgotten.png'"));
}

TEST_F(Validation, MoreMisuseTheRuntimeCatches) {
    struct Case {
        const char* name;
        // Receives the fixture as an argument, so the lambdas need no captures. An ASSERT that
        // fails inside one returns from that lambda alone, and the loop goes on.
        std::function<void(Validation&)> misuse;
        const char* expected;
    };
    const Case cases[] = {
        {"execute an open list",
         [](Validation& t) {
             // ExecuteCommandLists returns nothing, so the log is the one place where the refusal
             // shows. The list stays open and the next case goes on recording on it.
             ID3D12CommandList* lists[] = {t.m_gpu.list()};
             t.m_gpu.queue()->ExecuteCommandLists(1, lists);
         },
         "EXECUTECOMMANDLISTS_OPENCOMMANDLIST"},
        {"copy into a readback buffer from a render target",
         [](Validation& t) {
             Target target = CreateTarget(t.m_device.Get(), kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM);
             ReadTexture(t.m_gpu, target.texture.Get());  // needs COPY_SOURCE, texture is in RENDER_TARGET
         },
         "INVALID_SUBRESOURCE_STATE"},
        {"record on a closed list",
         [](Validation& t) {
             ASSERT_EQ(t.m_gpu.list()->Close(), S_OK);
             t.m_gpu.list()->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
             // The cases share the fixture's list, so this one has to reopen it before it returns.
             // A new allocator spares it from resetting the one the list was using.
             ComPtr<ID3D12CommandAllocator> allocator;
             ASSERT_EQ(
                 t.m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
                 S_OK);
             ASSERT_EQ(t.m_gpu.list()->Reset(allocator.Get(), nullptr), S_OK);
         },
         "COMMAND_LIST_CLOSED"},
        {"draw without a viewport",
         [](Validation& t) {
             Target target = CreateTarget(t.m_device.Get(), kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM);
             const Pipeline pipeline = ColorPipeline(t.m_device.Get(), {DXGI_FORMAT_R8G8B8A8_UNORM});
             // Target, root signature, pipeline and topology are all set, so that the complaint is
             // about the viewport and scissor rectangle left out here.
             t.m_gpu.list()->OMSetRenderTargets(1, &target.rtv, TRUE, nullptr);
             t.m_gpu.list()->SetGraphicsRootSignature(pipeline.root.Get());
             t.m_gpu.list()->SetPipelineState(pipeline.state.Get());
             t.m_gpu.list()->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
             t.m_gpu.list()->DrawInstanced(3, 1, 0, 0);
             t.m_gpu.Submit();
         },
         "a viewport and a scissor rectangle must be set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A mark for each case keeps a message from an earlier case from satisfying a later one.
        const size_t mark = LogMark();
        c.misuse(*this);
        EXPECT_THAT(LogSince(mark), testing::HasSubstr(c.expected));
    }
}

TEST_F(Validation, ImplicitPromotionAndDecayOfCommonState) {
    // Each case ends with a barrier whose before-state is right only if promotion and decay work as
    // documented; `expected` is what the runtime must report ("" for nothing).
    struct Case {
        const char* name;
        std::function<void(Validation&, ID3D12Resource*)> record;
        const char* expected;
    };
    // Reading a texture that is in COMMON promotes it to COPY_SOURCE for the copy, without a
    // barrier.
    auto copyOut = [](Validation& t, ID3D12Resource* texture) { ReadTexture(t.m_gpu, texture); };
    // Copying into a texture that is in COMMON promotes it to COPY_DEST. Submitting here ends that
    // ExecuteCommandLists call, so the barrier a case records next belongs to a later one.
    auto copyIn = [](Validation& t, ID3D12Resource* texture) {
        auto other = CreateTexture(t.m_device.Get(), kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM,
                                   D3D12_RESOURCE_STATE_COPY_SOURCE);
        t.m_gpu.list()->CopyResource(texture, other.Get());
        t.m_gpu.Submit();
    };
    const Case cases[] = {
        {"read promotion decays after the call",
         [&](Validation& t, ID3D12Resource* texture) {
             // The copy's call has ended by the time the barrier runs, so the texture has decayed
             // from COPY_SOURCE to COMMON and the before-state is right.
             copyOut(t, texture);
             Transition(t.m_gpu.list(), texture, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST);
         },
         ""},
        {"write promotion stays",
         [&](Validation& t, ID3D12Resource* texture) {
             // A write state reached by promotion outlasts the call, so COPY_DEST is the right
             // before-state.
             copyIn(t, texture);
             Transition(t.m_gpu.list(), texture, D3D12_RESOURCE_STATE_COPY_DEST,
                        D3D12_RESOURCE_STATE_COPY_SOURCE);
         },
         ""},
        {"write promotion does not decay",
         [&](Validation& t, ID3D12Resource* texture) {
             // The same copy as in the case above, but the barrier claims COMMON. The mismatch
             // proves from the other side that the texture is still in COPY_DEST.
             copyIn(t, texture);
             Transition(t.m_gpu.list(), texture, D3D12_RESOURCE_STATE_COMMON,
                        D3D12_RESOURCE_STATE_COPY_SOURCE);
         },
         "RESOURCE_BARRIER_BEFORE_AFTER_MISMATCH"},
        {"no decay between lists of one call",
         [&](Validation& t, ID3D12Resource* texture) {
             // Rows are 256 bytes apart, the alignment D3D12 asks for. Eight rows of 8 * 4 = 32
             // bytes need 7 * 256 + 32 = 1824 bytes, so 4096 is enough.
             auto readback = CreateBuffer(t.m_device.Get(), D3D12_HEAP_TYPE_READBACK, 4096,
                                          D3D12_RESOURCE_STATE_COPY_DEST);
             D3D12_TEXTURE_COPY_LOCATION dst = {readback.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {}};
             dst.PlacedFootprint = {0, {DXGI_FORMAT_R8G8B8A8_UNORM, kSize, kSize, 1, 256}};
             D3D12_TEXTURE_COPY_LOCATION src = {texture, D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX, {}};
             t.m_gpu.list()->CopyTextureRegion(&dst, 0, 0, 0, &src, nullptr);
             ASSERT_EQ(t.m_gpu.list()->Close(), S_OK);
             ComPtr<ID3D12CommandAllocator> allocator;
             ASSERT_EQ(
                 t.m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
                 S_OK);
             ComPtr<ID3D12GraphicsCommandList> second;
             ASSERT_EQ(t.m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(),
                                                     nullptr, IID_PPV_ARGS(&second)),
                       S_OK);
             // Still COPY_SOURCE from the first list's promotion.
             Transition(second.Get(), texture, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_DEST);
             ASSERT_EQ(second->Close(), S_OK);
             // Both lists must go into one call: decay happens when an ExecuteCommandLists call
             // completes, not between its lists. Two separate calls would make the second list's
             // barrier correct.
             ID3D12CommandList* lists[] = {t.m_gpu.list(), second.Get()};
             t.m_gpu.queue()->ExecuteCommandLists(2, lists);
             t.m_gpu.Finish();
             // The loop submits the fixture's list after each case, so it must be open again. It
             // may share this allocator because the second list is closed, and one allocator
             // serves one recording list at a time.
             ASSERT_EQ(t.m_gpu.list()->Reset(allocator.Get(), nullptr), S_OK);
         },
         "RESOURCE_BARRIER_BEFORE_AFTER_MISMATCH"},
        {"render targets are not promoted",
         [&](Validation& t, ID3D12Resource* texture) {
             D3D12_DESCRIPTOR_HEAP_DESC desc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1,
                                                D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
             ComPtr<ID3D12DescriptorHeap> heap;
             ASSERT_EQ(t.m_device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
             // The descriptor heap is gone before the loop submits. That is allowed, since D3D12
             // reads render target descriptors when the command is recorded.
             t.m_device->CreateRenderTargetView(texture, nullptr, heap->GetCPUDescriptorHandleForHeapStart());
             const float color[4] = {};
             t.m_gpu.list()->ClearRenderTargetView(heap->GetCPUDescriptorHandleForHeapStart(), color, 0,
                                                   nullptr);
         },
         "INVALID_SUBRESOURCE_STATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new texture for each case, because each one assumes a start in COMMON and leaves the
        // texture in some other state.
        auto texture = CreateTexture(m_device.Get(), kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM,
                                     D3D12_RESOURCE_STATE_COMMON);
        const size_t mark = LogMark();
        c.record(*this, texture.Get());
        // Runs whatever the case left recorded. For the first three cases that is the barrier
        // alone, as their copy was submitted earlier.
        m_gpu.Submit();
        const std::string log = LogSince(mark);
        // An empty expectation needs its own branch: each string contains "", so HasSubstr would
        // pass whatever had been logged.
        if (*c.expected) {
            EXPECT_THAT(log, testing::HasSubstr(c.expected));
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(Validation, AllocatorResetWhileTheGpuStillRunsItsCommands) {
    // The queue waits on a fence nobody has signalled yet, so the list stays pending.
    ComPtr<ID3D12Fence> gate;
    ASSERT_EQ(m_device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&gate)), S_OK);
    // Queued before the list is executed, so the queue stops here and the list behind it cannot
    // finish.
    ASSERT_EQ(m_gpu.queue()->Wait(gate.Get(), 1), S_OK);
    ComPtr<ID3D12CommandAllocator> allocator;
    ASSERT_EQ(m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
              S_OK);
    ComPtr<ID3D12GraphicsCommandList> list;
    ASSERT_EQ(m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                          IID_PPV_ARGS(&list)),
              S_OK);
    // Closed first, so that the refusal below comes from the pending execution and not from a list
    // still recording on the allocator.
    ASSERT_EQ(list->Close(), S_OK);
    ID3D12CommandList* lists[] = {list.Get()};
    m_gpu.queue()->ExecuteCommandLists(1, lists);
    const size_t mark = LogMark();
    EXPECT_EQ(allocator->Reset(), E_FAIL);
    EXPECT_THAT(LogSince(mark), testing::HasSubstr("still executing"));
    // The signal must come before Finish: until the fence reaches 1 the queue is held, and waiting
    // for it to drain would never end.
    ASSERT_EQ(gate->Signal(1), S_OK);
    m_gpu.Finish();
    // The same call as before now succeeds, so the refusal did not damage the allocator.
    EXPECT_EQ(allocator->Reset(), S_OK);
}

}  // namespace
}  // namespace d3d12test
