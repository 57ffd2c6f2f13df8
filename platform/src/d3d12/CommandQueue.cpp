/*
 * Turns calls on the queue into items of one deque, which a single worker thread takes from the
 * front, so work takes effect in the order it was pushed. ExecuteCommandLists checks its lists on
 * the caller's thread and hands their streams to Submit, which counts them as pending before
 * queuing them; Run executes them and takes the count back. Signal and Wait look up the fence and
 * queue an item that holds it. m_mutex guards the deque, the stop flag and the fence being waited
 * on, which the destructor uses to stop the worker.
 */
#include "d3d12/CommandQueue.h"

#include "d3d12/CommandList.h"
#include "d3d12/Executor.h"
#include "d3d12/QueryHeap.h"
#include "d3d12/Validation.h"

namespace sw {

// The worker starts inside this initializer list and uses the mutex, the deque and the executor at
// once. That works because m_worker is declared last in the class, so the other members are built
// before it; keep it last.
CommandQueue::CommandQueue(Device* device, const D3D12_COMMAND_QUEUE_DESC& desc)
    : DeviceChild(device),
      m_desc(desc),
      m_executor(std::make_unique<Executor>()),
      m_worker([this] { Run(); }) {}

CommandQueue::~CommandQueue() {
    // Work already queued still runs, as the GPU would finish it; waits on fences nobody will signal
    // are abandoned so the queue can go away.
    Ref<Fence> waitingOn;
    {
        // The flag changes under the mutex so that the worker cannot test it, miss the change and
        // then go to sleep after the notification has passed.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        waitingOn = m_waitingOn;  // our own reference: the worker may let go of it meanwhile
    }
    m_changed.notify_all();
    // A worker blocked in a fence wait does not listen to m_changed, so the fence has to wake it.
    // m_mutex is free by now, because the wait's stop condition locks it.
    if (waitingOn)
        waitingOn->WakeWaiters();
    // The join comes before the members are destroyed, since the worker uses them until Run
    // returns; destroying a thread that is still joinable would also terminate the process.
    m_worker.join();
}

CommandQueue* CommandQueue::FromInterface(IUnknown* queue) {
    return queue ? dynamic_cast<CommandQueue*>(queue) : nullptr;
}

void CommandQueue::Push(Item item) {
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
    }
    m_changed.notify_all();
}

// Each item is moved out under the lock but processed without it, so callers can keep queuing
// while a long submission runs.
void CommandQueue::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || !m_items.empty(); });
            // The wait ends with an empty deque only when the queue is stopping. While items
            // remain they are still taken, so stopping drains the deque first.
            if (m_items.empty())
                return;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        if (auto* submission = std::get_if<Submission>(&item)) {
            if (!OwnerDevice()->IsRemoved())
                m_executor->Execute(submission->streams);
            // The count drops even when a removed device skipped the execution; otherwise the
            // stream would look in flight forever.
            for (const auto& stream : submission->streams) {
                stream->pendingExecutions.fetch_sub(1, std::memory_order_acq_rel);
            }
        } else if (auto* signal = std::get_if<SignalItem>(&item)) {
            signal->fence->SetValue(signal->value);
        } else if (auto* wait = std::get_if<WaitItem>(&item)) {
            {
                // The fence is published before blocking so the destructor can find it. If the
                // destructor got the lock first, m_stopping is already set and the condition below
                // reports it.
                std::lock_guard lock(m_mutex);
                m_waitingOn = wait->fence;
            }
            wait->fence->WaitFor(wait->value, [this] {
                std::lock_guard lock(m_mutex);
                return m_stopping;
            });
            // The item still holds its own reference here, so clearing this one does not destroy
            // the fence while the mutex is held.
            std::lock_guard lock(m_mutex);
            m_waitingOn = Ref<Fence>();
        }
    }
}

void CommandQueue::Submit(std::vector<std::shared_ptr<CommandStream>> streams) {
    // Counting comes before Push, because the worker may finish a stream before Push even returns
    // and would then take the count below zero. A stream listed twice counts 2 and is taken back
    // twice.
    for (const auto& stream : streams) stream->pendingExecutions.fetch_add(1, std::memory_order_acq_rel);
    Push(Submission{std::move(streams)});
}

void CommandQueue::ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists) {
    if (OwnerDevice()->IsRemoved())
        return;  // a removed device executes nothing
    if (count && !lists) {
        SW_VALIDATION_ERROR("ExecuteCommandLists: null command list array");
        return;
    }
    // Streams are gathered first and counted only in Submit, so a bad list at any position returns
    // with nothing queued and no count to undo.
    std::vector<std::shared_ptr<CommandStream>> streams;
    for (UINT i = 0; i < count; ++i) {
        CommandList* list = CommandList::FromInterface(lists[i]);
        if (!list) {
            SW_VALIDATION_ERROR("ExecuteCommandLists: list %u is not a command list of this device", i);
            return;
        }
        // A list without a stream is refused as well, so Submit and the worker can dereference
        // each entry unchecked.
        if (list->IsOpen() || !list->Stream()) {
            SW_VALIDATION_ERROR(
                "ExecuteCommandLists: command list '%s' is still open; the whole call is dropped "
                "[EXECUTECOMMANDLISTS_OPENCOMMANDLIST]",
                list->Name().c_str());
            return;
        }
        if (list->GetType() != m_desc.Type) {
            SW_VALIDATION_ERROR("ExecuteCommandLists: command list '%s' has the wrong type for this queue",
                                list->Name().c_str());
            return;
        }
        streams.push_back(list->Stream());
    }
    Submit(std::move(streams));
}

HRESULT CommandQueue::Signal(ID3D12Fence* fence, UINT64 value) {
    if (OwnerDevice()->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    Fence* ours = Fence::FromInterface(fence);
    if (!ours)
        return E_INVALIDARG;
    // S_OK means queued, not signalled: the fence gets the value once the worker has passed
    // everything pushed earlier.
    Push(SignalItem{ours, value});
    return S_OK;
}

HRESULT CommandQueue::Wait(ID3D12Fence* fence, UINT64 value) {
    if (OwnerDevice()->IsRemoved())
        return DXGI_ERROR_DEVICE_REMOVED;
    Fence* ours = Fence::FromInterface(fence);
    if (!ours)
        return E_INVALIDARG;
    Push(WaitItem{ours, value});
    return S_OK;
}

HRESULT CommandQueue::GetTimestampFrequency(UINT64* frequency) {
    if (!frequency)
        return E_INVALIDARG;
    *frequency = kGpuTimestampFrequency;
    return S_OK;
}

HRESULT CommandQueue::GetClockCalibration(UINT64* gpuTimestamp, UINT64* cpuTimestamp) {
    // Both pointers are checked before either is written, so a failed call leaves both outputs
    // untouched.
    if (!gpuTimestamp || !cpuTimestamp)
        return E_INVALIDARG;
    // Both clocks are the same monotonic clock, read back to back.
    *gpuTimestamp = GpuTimestampNow();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    *cpuTimestamp = static_cast<UINT64>(counter.QuadPart);
    return S_OK;
}

void CommandQueue::UpdateTileMappings(ID3D12Resource*, UINT, const D3D12_TILED_RESOURCE_COORDINATE*,
                                      const D3D12_TILE_REGION_SIZE*, ID3D12Heap*, UINT,
                                      const D3D12_TILE_RANGE_FLAGS*, const UINT*, const UINT*,
                                      D3D12_TILE_MAPPING_FLAGS) {
    SW_UNIMPLEMENTED("ID3D12CommandQueue::UpdateTileMappings");
}

void CommandQueue::CopyTileMappings(ID3D12Resource*, const D3D12_TILED_RESOURCE_COORDINATE*, ID3D12Resource*,
                                    const D3D12_TILED_RESOURCE_COORDINATE*, const D3D12_TILE_REGION_SIZE*,
                                    D3D12_TILE_MAPPING_FLAGS) {
    SW_UNIMPLEMENTED("ID3D12CommandQueue::CopyTileMappings");
}

}  // namespace sw
