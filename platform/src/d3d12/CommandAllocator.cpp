/*
 * Hands out one command stream per recording and keeps them all until Reset. At most one list may
 * record at a time: BeginRecording claims the allocator for it and EndRecording gives the claim
 * up. The mutex guards both the claim and the stream list.
 */
#include "d3d12/CommandAllocator.h"

#include "d3d12/Validation.h"

namespace sw {

std::shared_ptr<CommandStream> CommandAllocator::BeginRecording(const CommandList* list) {
    std::lock_guard lock(m_mutex);
    if (m_recording && m_recording != list)
        return nullptr;
    m_recording = list;
    m_streams.push_back(std::make_shared<CommandStream>());
    return m_streams.back();
}

void CommandAllocator::EndRecording(const CommandList* list) {
    std::lock_guard lock(m_mutex);
    // A list that does not hold the claim cannot end another list's recording.
    if (m_recording == list)
        m_recording = nullptr;
}

HRESULT CommandAllocator::Reset() {
    std::lock_guard lock(m_mutex);
    if (m_recording) {
        SW_VALIDATION_ERROR(
            "ID3D12CommandAllocator::Reset: allocator '%s' is in use by a command list that is "
            "still recording [COMMAND_ALLOCATOR_SYNC]",
            Name().c_str());
        return E_FAIL;
    }
    for (const auto& stream : m_streams) {
        if (stream->pendingExecutions.load(std::memory_order_acquire) > 0) {
            SW_VALIDATION_ERROR(
                "ID3D12CommandAllocator::Reset: allocator '%s' holds commands the GPU is still "
                "executing [COMMAND_ALLOCATOR_SYNC]",
                Name().c_str());
            return E_FAIL;
        }
    }
    // Reached only when every check passed; a refused Reset drops nothing.
    m_streams.clear();
    return S_OK;
}

}  // namespace sw
