/*
 * Times a frame on the GPU: Begin and End each record a timestamp into the frame's command list,
 * End also records their copy into a readback buffer, and ReadBack turns the pair into
 * microseconds. The copy happens only when the GPU runs the list, so ReadBack belongs after that
 * list's fence. A nonzero m_frequency is the switch that turns all three on.
 */
#include "render/GpuFrameTimer.h"

#include <d3dx12.h>
#include <dxguids/dxguids.h>

namespace {
constexpr UINT kQueries = 2;
constexpr UINT64 kReadbackBytes = kQueries * sizeof(UINT64);
}  // namespace

bool GpuFrameTimer::Create(ID3D12Device* device, ID3D12CommandQueue* queue) {
    // Cleared first and set last, so a failure at any step below leaves the timer off, even if an
    // earlier call succeeded.
    m_frequency = 0;
    const D3D12_QUERY_HEAP_DESC heapDesc = {D3D12_QUERY_HEAP_TYPE_TIMESTAMP, kQueries, 0};
    if (FAILED(device->CreateQueryHeap(&heapDesc, IID_PPV_ARGS(&m_heap))))
        return false;
    const D3D12_HEAP_PROPERTIES readbackHeap = {D3D12_HEAP_TYPE_READBACK, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                                D3D12_MEMORY_POOL_UNKNOWN, 1, 1};
    const D3D12_RESOURCE_DESC bufferDesc = CD3DX12_RESOURCE_DESC::Buffer(kReadbackBytes);
    // A readback buffer lives in COPY_DEST, where ResolveQueryData writes.
    if (FAILED(device->CreateCommittedResource(&readbackHeap, D3D12_HEAP_FLAG_NONE, &bufferDesc,
                                               D3D12_RESOURCE_STATE_COPY_DEST, nullptr,
                                               IID_PPV_ARGS(&m_readback))))
        return false;
    UINT64 frequency = 0;
    if (FAILED(queue->GetTimestampFrequency(&frequency)) || frequency == 0)
        return false;
    m_frequency = frequency;
    return true;
}

void GpuFrameTimer::Begin(ID3D12GraphicsCommandList* list) {
    m_ended = false;
    if (Enabled())
        list->EndQuery(m_heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0);
}

void GpuFrameTimer::End(ID3D12GraphicsCommandList* list) {
    if (!Enabled())
        return;
    list->EndQuery(m_heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 1);
    list->ResolveQueryData(m_heap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, kQueries, m_readback.Get(), 0);
    // Without this mark ReadBack would report ticks left in the buffer by an earlier frame.
    m_ended = true;
}

void GpuFrameTimer::ReadBack() {
    m_lastMicroseconds = -1;
    m_lastTicks[0] = m_lastTicks[1] = 0;
    if (!Enabled() || !m_ended)
        return;
    const D3D12_RANGE readRange = {0, static_cast<SIZE_T>(kReadbackBytes)};
    void* data = nullptr;
    if (FAILED(m_readback->Map(0, &readRange, &data)))
        return;
    const UINT64* ticks = static_cast<const UINT64*>(data);
    m_lastTicks[0] = ticks[0];
    m_lastTicks[1] = ticks[1];
    // An end tick below the begin tick leaves the result at -1. Otherwise 2500 ticks at 25,000,000
    // per second give 100 microseconds.
    if (ticks[1] >= ticks[0])
        m_lastMicroseconds =
            static_cast<double>(ticks[1] - ticks[0]) * 1e6 / static_cast<double>(m_frequency);
    const D3D12_RANGE nothingWritten = {0, 0};
    m_readback->Unmap(0, &nothingWritten);
}
