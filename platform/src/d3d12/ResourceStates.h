// Per-subresource state tracking as the GPU sees it, at execution time: explicit transitions, the
// documented implicit promotion out of COMMON and the decay back to COMMON when an ExecuteCommandLists
// call finishes. Thread-safe: several queues may touch one shared resource.
#pragma once

#include <windows.h>
#include <d3d12.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace sw {

class ResourceStates {
  public:
    enum class Kind {
        kTexture,  // promotes only to shader-resource and copy states; decays only after read promotion
        kBuffer,   // promotes to anything but depth; always decays
        kFixed,    // upload and readback heaps: the state never changes
    };

    ResourceStates(uint32_t subresources, D3D12_RESOURCE_STATES initial, Kind kind);

    // A transition barrier. False when `before` is not the current state (returned in `actual`); the
    // state becomes `after` either way, as it would on the GPU.
    bool Transition(uint32_t subresource, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after,
                    D3D12_RESOURCE_STATES* actual);
    // An access that needs every bit of `needed`. False when the subresource is in another state and
    // cannot be promoted to it (current state in `actual`).
    bool Use(uint32_t subresource, D3D12_RESOURCE_STATES needed, D3D12_RESOURCE_STATES* actual);
    // End of an ExecuteCommandLists call that touched the resource.
    void Decay();
    D3D12_RESOURCE_STATES Get(uint32_t subresource) const;
    uint32_t Count() const { return static_cast<uint32_t>(m_states.size()); }
    Kind GetKind() const { return m_kind; }

  private:
    bool CanPromote(D3D12_RESOURCE_STATES needed) const;

    const Kind m_kind;
    mutable std::mutex m_mutex;
    std::vector<D3D12_RESOURCE_STATES> m_states;
    std::vector<uint8_t> m_promotedToRead;
};

// True for states that only read.
bool IsReadOnlyState(D3D12_RESOURCE_STATES states);

}  // namespace sw
