// ID3D12CommandQueue: a worker thread that runs submissions, signals and waits strictly in order,
// asynchronously to the caller, like a GPU. ExecuteCommandLists, Signal and Wait only enqueue.
#pragma once

#include "d3d12/Commands.h"
#include "d3d12/DeviceChild.h"
#include "d3d12/Fence.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace sw {

class Executor;

class CommandQueue final : public DeviceChild<ID3D12CommandQueue, ID3D12Pageable> {
  public:
    CommandQueue(Device* device, const D3D12_COMMAND_QUEUE_DESC& desc);
    ~CommandQueue() override;

    static CommandQueue* FromInterface(IUnknown* queue);
    // Runs recorded streams as one submission (the Direct3D 11 layer submits its own commands here).
    void Submit(std::vector<std::shared_ptr<CommandStream>> streams);

    // ID3D12CommandQueue
    void STDMETHODCALLTYPE UpdateTileMappings(ID3D12Resource*, UINT, const D3D12_TILED_RESOURCE_COORDINATE*,
                                              const D3D12_TILE_REGION_SIZE*, ID3D12Heap*, UINT,
                                              const D3D12_TILE_RANGE_FLAGS*, const UINT*, const UINT*,
                                              D3D12_TILE_MAPPING_FLAGS) override;
    void STDMETHODCALLTYPE CopyTileMappings(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*,
                                            ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*,
                                            const D3D12_TILE_REGION_SIZE*, D3D12_TILE_MAPPING_FLAGS) override;
    void STDMETHODCALLTYPE ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) override;
    void STDMETHODCALLTYPE SetMarker(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE BeginEvent(UINT, const void*, UINT) override {}
    void STDMETHODCALLTYPE EndEvent() override {}
    HRESULT STDMETHODCALLTYPE Signal(ID3D12Fence* fence, UINT64 value) override;
    HRESULT STDMETHODCALLTYPE Wait(ID3D12Fence* fence, UINT64 value) override;
    HRESULT STDMETHODCALLTYPE GetTimestampFrequency(UINT64* frequency) override;
    HRESULT STDMETHODCALLTYPE GetClockCalibration(UINT64* gpuTimestamp, UINT64* cpuTimestamp) override;
    D3D12_COMMAND_QUEUE_DESC STDMETHODCALLTYPE GetDesc() override { return m_desc; }

  private:
    struct Submission {
        std::vector<std::shared_ptr<CommandStream>> streams;
    };
    struct SignalItem {
        Ref<Fence> fence;
        uint64_t value;
    };
    struct WaitItem {
        Ref<Fence> fence;
        uint64_t value;
    };
    using Item = std::variant<Submission, SignalItem, WaitItem>;

    void Push(Item item);
    void Run();

    const D3D12_COMMAND_QUEUE_DESC m_desc;
    std::unique_ptr<Executor> m_executor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_items;
    bool m_stopping = false;
    Ref<Fence> m_waitingOn;  // the fence the worker is blocked on, woken when the queue stops
    std::thread m_worker;
};

}  // namespace sw
