// Query heaps. Only timestamp heaps exist: each query is one 64-bit tick count, written by EndQuery
// when the queue reaches it and copied out by ResolveQueryData. Ticks are nanoseconds of the same
// monotonic clock QueryPerformanceCounter counts, so GetClockCalibration pairs them exactly.
#pragma once

#include "d3d12/DeviceChild.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace sw {

// The GPU clock now, in ticks of GetTimestampFrequency.
uint64_t GpuTimestampNow();
constexpr uint64_t kGpuTimestampFrequency = 1000000000;

class QueryHeap final : public DeviceChild<ID3D12QueryHeap, ID3D12Pageable> {
  public:
    QueryHeap(Device* device, const D3D12_QUERY_HEAP_DESC& desc);

    static QueryHeap* FromInterface(ID3D12QueryHeap* heap) { return dynamic_cast<QueryHeap*>(heap); }
    D3D12_QUERY_HEAP_TYPE Type() const { return m_desc.Type; }
    uint32_t Count() const { return m_desc.Count; }
    // Queue-side: a query never ended reads as 0. Atomic, as two queues may share a heap.
    void Write(uint32_t index, uint64_t value) { m_values[index].store(value, std::memory_order_relaxed); }
    uint64_t Read(uint32_t index) const { return m_values[index].load(std::memory_order_relaxed); }

  private:
    const D3D12_QUERY_HEAP_DESC m_desc;
    std::unique_ptr<std::atomic<uint64_t>[]> m_values;
};

// The heap type a query type needs (TIMESTAMP queries: a TIMESTAMP heap), or false for query types
// this device does not implement.
bool HeapTypeForQuery(D3D12_QUERY_TYPE type, D3D12_QUERY_HEAP_TYPE* heapType);

}  // namespace sw
