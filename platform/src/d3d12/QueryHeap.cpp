/*
 * Reads the clock behind timestamp queries, zeroes the values of a new heap and maps a query type
 * to its heap type.
 */
#include "d3d12/QueryHeap.h"

#include <chrono>

namespace sw {

uint64_t GpuTimestampNow() {
    // CLOCK_MONOTONIC, as QueryPerformanceCounter reads it.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

QueryHeap::QueryHeap(Device* device, const D3D12_QUERY_HEAP_DESC& desc)
    : DeviceChild(device), m_desc(desc), m_values(new std::atomic<uint64_t>[desc.Count]) {
    // Before C++20 a default-constructed atomic holds no defined value, so each is stored
    // explicitly.
    for (uint32_t i = 0; i < desc.Count; ++i) m_values[i].store(0, std::memory_order_relaxed);
}

bool HeapTypeForQuery(D3D12_QUERY_TYPE type, D3D12_QUERY_HEAP_TYPE* heapType) {
    if (type != D3D12_QUERY_TYPE_TIMESTAMP)
        return false;
    *heapType = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
    return true;
}

}  // namespace sw
