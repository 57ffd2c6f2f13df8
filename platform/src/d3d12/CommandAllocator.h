// ID3D12CommandAllocator: owns what the lists recorded on it, and enforces the reset rules: not while
// a list records on it, not while the GPU still executes what it holds.
#pragma once

#include "d3d12/Commands.h"
#include "d3d12/DeviceChild.h"

#include <memory>
#include <mutex>
#include <vector>

namespace sw {

class CommandList;

class CommandAllocator final : public DeviceChild<ID3D12CommandAllocator, ID3D12Pageable> {
  public:
    CommandAllocator(Device* device, D3D12_COMMAND_LIST_TYPE type) : DeviceChild(device), m_type(type) {}

    static CommandAllocator* FromInterface(ID3D12CommandAllocator* allocator) {
        return dynamic_cast<CommandAllocator*>(allocator);
    }
    D3D12_COMMAND_LIST_TYPE Type() const { return m_type; }
    // A list starts recording into a new stream of this allocator; null when another list records.
    std::shared_ptr<CommandStream> BeginRecording(const CommandList* list);
    void EndRecording(const CommandList* list);

    // ID3D12CommandAllocator
    HRESULT STDMETHODCALLTYPE Reset() override;

  private:
    const D3D12_COMMAND_LIST_TYPE m_type;
    std::mutex m_mutex;
    const CommandList* m_recording = nullptr;
    std::vector<std::shared_ptr<CommandStream>> m_streams;
};

}  // namespace sw
