// Timestamp queries: EndQuery takes the GPU clock when the queue reaches it, ResolveQueryData copies
// the ticks into a buffer, GetTimestampFrequency gives their rate and GetClockCalibration pairs the
// GPU clock with QueryPerformanceCounter. Misuse is refused when recorded: Close fails and the debug
// log says why.
#include <gmock/gmock.h>

#include <cstring>
#include <functional>

#include "unit/d3d12/D3D12TestSupport.h"

namespace d3d12test {
namespace {

// Records timestamp queries and checks both the values that come back and the refusal of bad
// calls. What is meant to execute goes through the fixture's own queue and list: ticks land in a
// query heap, a resolve moves them to a buffer, and Read copies them out once Submit has run.
// Calls that must be refused go to lists of their own, since a list that fails to close cannot be
// executed. Where the log matters, LogMark comes before the recording and LogSince returns what
// was written after it.
class TimestampQuery : public testing::Test {
  public:
    // Checks with EXPECT because ASSERT cannot be used in a function that returns a value: a
    // failed creation is recorded and the test goes on.
    ComPtr<ID3D12QueryHeap> Heap(D3D12_QUERY_HEAP_TYPE type, UINT count) {
        const D3D12_QUERY_HEAP_DESC desc = {type, count, 0};
        ComPtr<ID3D12QueryHeap> heap;
        EXPECT_EQ(m_device->CreateQueryHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
        return heap;
    }
    // The buffer must be mappable and hold at least count * 8 bytes from its start. The values are
    // copied out before Unmap, so the result does not depend on the mapping.
    std::vector<UINT64> Read(ID3D12Resource* buffer, size_t count) {
        void* data = nullptr;
        EXPECT_EQ(buffer->Map(0, nullptr, &data), S_OK);
        std::vector<UINT64> values(count);
        std::memcpy(values.data(), data, count * sizeof(UINT64));
        buffer->Unmap(0, nullptr);
        return values;
    }

    // Must stay above m_gpu: members are initialised in declaration order, and m_gpu is built from
    // this device.
    ComPtr<ID3D12Device> m_device = CreateDevice();
    Gpu m_gpu{m_device.Get()};
};

TEST_F(TimestampQuery, TicksBracketTheWorkAndLieBetweenCalibrations) {
    UINT64 frequency = 0;
    ASSERT_EQ(m_gpu.queue()->GetTimestampFrequency(&frequency), S_OK);
    // At this rate one tick is one nanosecond.
    EXPECT_EQ(frequency, 1000000000u);
    LARGE_INTEGER qpcFrequency;
    QueryPerformanceFrequency(&qpcFrequency);

    const auto heap = Heap(D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 3);
    // The resolve below ends at byte 8 + 3 * 8 = 32, so 64 bytes leave room to spare.
    const auto readback =
        CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_READBACK, 64, D3D12_RESOURCE_STATE_COPY_DEST);
    Target target = CreateTarget(m_device.Get(), 256, 256, DXGI_FORMAT_B8G8R8A8_UNORM);
    UINT64 gpuBefore = 0, cpuBefore = 0, gpuAfter = 0, cpuAfter = 0;
    // This pair and the one taken after Submit enclose the work, which gives both the bounds for
    // the ticks and two intervals to compare.
    ASSERT_EQ(m_gpu.queue()->GetClockCalibration(&gpuBefore, &cpuBefore), S_OK);

    // Taken before the first command is recorded, so that complaints from recording, closing and
    // execution would all show up in the check below.
    const size_t mark = LogMark();
    ID3D12GraphicsCommandList* list = m_gpu.list();
    list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0);
    const float color[4] = {1, 0, 0, 1};
    list->ClearRenderTargetView(target.rtv, color, 0, nullptr);
    list->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 1);
    // Query 2 is never ended: it resolves as 0. The results go at offset 8, after a word left alone.
    list->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 3, readback.Get(), 8);
    m_gpu.Submit();
    ASSERT_EQ(m_gpu.queue()->GetClockCalibration(&gpuAfter, &cpuAfter), S_OK);
    EXPECT_EQ(LogSince(mark), "");

    // Word 0 is the gap before offset 8; words 1 to 3 hold queries 0 to 2.
    const std::vector<UINT64> values = Read(readback.Get(), 4);
    EXPECT_EQ(values[0], 0u);
    // The chain is gpuBefore <= query 0 <= query 1 <= gpuAfter. Equal ticks are allowed, as two
    // clock reads may fall on the same tick.
    EXPECT_GE(values[1], gpuBefore);
    EXPECT_GE(values[2], values[1]);
    EXPECT_LE(values[2], gpuAfter);
    EXPECT_EQ(values[3], 0u);
    // The calibration's two clocks advance together: the same interval on both, in their own units.
    const double gpuSeconds = double(gpuAfter - gpuBefore) / double(frequency);
    // The CPU half of a calibration is in QueryPerformanceCounter units, so it is divided by that
    // counter's frequency and not by the queue's. The tolerance is one millisecond, or 1,000,000
    // GPU ticks.
    const double cpuSeconds = double(cpuAfter - cpuBefore) / double(qpcFrequency.QuadPart);
    EXPECT_NEAR(gpuSeconds, cpuSeconds, 0.001);
    EXPECT_EQ(m_gpu.queue()->GetTimestampFrequency(nullptr), E_INVALIDARG);
    EXPECT_EQ(m_gpu.queue()->GetClockCalibration(nullptr, &cpuAfter), E_INVALIDARG);
}

TEST_F(TimestampQuery, HeapDescriptionsAreChecked) {
    ComPtr<ID3D12QueryHeap> heap;
    D3D12_QUERY_HEAP_DESC desc = {D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 0, 0};
    EXPECT_EQ(m_device->CreateQueryHeap(&desc, IID_PPV_ARGS(&heap)), E_INVALIDARG);
    EXPECT_EQ(m_device->CreateQueryHeap(nullptr, IID_PPV_ARGS(&heap)), E_INVALIDARG);
    EXPECT_EQ(heap, nullptr);
    // The same description with just the count changed is accepted, which shows that the zero
    // count was the reason for the refusal.
    desc.Count = 2;
    ASSERT_EQ(m_device->CreateQueryHeap(&desc, IID_PPV_ARGS(&heap)), S_OK);
    ComPtr<ID3D12Pageable> pageable;
    EXPECT_EQ(heap.As(&pageable), S_OK);
}

// Each misuse, recorded on a fresh list: the list fails to close and the log names the rule.
TEST_F(TimestampQuery, MisuseInvalidatesTheList) {
    const auto heap = Heap(D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 4);
    // Exactly three 8-byte results fit. Three at offset 0 would end at byte 24; three at offset 8
    // would end at 32, which is the "too small" case.
    const auto buffer =
        CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_READBACK, 24, D3D12_RESOURCE_STATE_COPY_DEST);
    Target texture = CreateTarget(m_device.Get(), 4, 4, DXGI_FORMAT_B8G8R8A8_UNORM);
    ComPtr<ID3D12QueryHeap> occlusion;
    const D3D12_QUERY_HEAP_DESC occlusionDesc = {D3D12_QUERY_HEAP_TYPE_OCCLUSION, 4, 0};
    // The result is not looked at here; the null pointer checked next is what shows the refusal.
    m_device->CreateQueryHeap(&occlusionDesc, IID_PPV_ARGS(&occlusion));
    ASSERT_EQ(occlusion, nullptr) << "only timestamp heaps exist here";

    struct Case {
        const char* name;
        std::function<void(ID3D12GraphicsCommandList*)> record;
        const char* message;
    };
    const D3D12_QUERY_TYPE ts = D3D12_QUERY_TYPE_TIMESTAMP;
    // Each case breaks a single rule. The heap has indices 0 to 3, so ending query 4 is the first
    // one past it, and resolving 3 from index 2 reaches index 4. The unaligned resolve would end
    // at byte 4 + 8 = 12, well inside the buffer, so its offset is all that is wrong.
    const Case cases[] = {
        {"end past the heap", [&](auto* l) { l->EndQuery(heap.Get(), ts, 4); }, "outside the query heap"},
        {"resolve past the heap",
         [&](auto* l) { l->ResolveQueryData(heap.Get(), ts, 2, 3, buffer.Get(), 0); },
         "outside the query heap"},
        {"resolve into too small a buffer",
         [&](auto* l) { l->ResolveQueryData(heap.Get(), ts, 0, 3, buffer.Get(), 8); }, "too small"},
        {"resolve at an unaligned offset",
         [&](auto* l) { l->ResolveQueryData(heap.Get(), ts, 0, 1, buffer.Get(), 4); }, "multiple of 8"},
        {"resolve into a texture",
         [&](auto* l) { l->ResolveQueryData(heap.Get(), ts, 0, 1, texture.texture.Get(), 0); },
         "must be a buffer"},
        {"occlusion query on a timestamp heap",
         [&](auto* l) { l->EndQuery(heap.Get(), D3D12_QUERY_TYPE_BINARY_OCCLUSION, 0); }, "UNIMPLEMENTED"},
        {"no heap", [&](auto* l) { l->EndQuery(nullptr, ts, 0); }, "no query heap"},
        {"begin on a timestamp", [&](auto* l) { l->BeginQuery(heap.Get(), ts, 0); },
         "timestamp queries have no begin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bad command spoils the whole list, so a shared list would make later cases fail to
        // close for an earlier case's reason.
        ComPtr<ID3D12CommandAllocator> allocator;
        ComPtr<ID3D12GraphicsCommandList> list;
        ASSERT_EQ(m_device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)),
                  S_OK);
        ASSERT_EQ(m_device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                              IID_PPV_ARGS(&list)),
                  S_OK);
        const size_t mark = LogMark();
        c.record(list.Get());
        EXPECT_EQ(list->Close(), E_INVALIDARG);
        EXPECT_THAT(LogSince(mark), testing::HasSubstr(c.message));
    }
}

// The resolve's destination must be in COPY_DEST when it runs; like a copy it is written anyway.
TEST_F(TimestampQuery, ResolveIntoABufferInTheWrongStateIsReported) {
    const auto heap = Heap(D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 1);
    const auto buffer = CreateBuffer(m_device.Get(), D3D12_HEAP_TYPE_DEFAULT, 8, D3D12_RESOURCE_STATE_COMMON);
    // Needed to provoke the error: a buffer left in COMMON would be promoted to COPY_DEST by the
    // resolve itself, and nothing would be reported.
    Transition(m_gpu.list(), buffer.Get(), D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_COPY_SOURCE);
    const size_t mark = LogMark();
    m_gpu.list()->EndQuery(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0);
    m_gpu.list()->ResolveQueryData(heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 1, buffer.Get(), 0);
    // The log is read after this, because the state that counts is the one the buffer has when the
    // list executes.
    m_gpu.Submit();
    const std::string log = LogSince(mark);
    EXPECT_THAT(log, testing::HasSubstr("ResolveQueryData"));
    EXPECT_THAT(log, testing::HasSubstr("INVALID_SUBRESOURCE_STATE"));
}

}  // namespace
}  // namespace d3d12test
