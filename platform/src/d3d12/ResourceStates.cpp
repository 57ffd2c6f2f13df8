#include "d3d12/ResourceStates.h"

namespace sw {
namespace {

constexpr uint32_t kReadStates =
    D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER | D3D12_RESOURCE_STATE_INDEX_BUFFER |
    D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE |
    D3D12_RESOURCE_STATE_INDIRECT_ARGUMENT | D3D12_RESOURCE_STATE_COPY_SOURCE |
    D3D12_RESOURCE_STATE_DEPTH_READ | D3D12_RESOURCE_STATE_RESOLVE_SOURCE;
// What a non-simultaneous-access texture may be promoted to out of COMMON.
constexpr uint32_t kTexturePromotable = D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE |
                                        D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE |
                                        D3D12_RESOURCE_STATE_COPY_DEST | D3D12_RESOURCE_STATE_COPY_SOURCE;
constexpr uint32_t kDepthStates = D3D12_RESOURCE_STATE_DEPTH_WRITE | D3D12_RESOURCE_STATE_DEPTH_READ;

}  // namespace

bool IsReadOnlyState(D3D12_RESOURCE_STATES states) {
    return states != 0 && (states & ~kReadStates) == 0;
}

ResourceStates::ResourceStates(uint32_t subresources, D3D12_RESOURCE_STATES initial, Kind kind)
    : kind_(kind), states_(subresources, initial), promotedToRead_(subresources, 0) {}

bool ResourceStates::CanPromote(D3D12_RESOURCE_STATES needed) const {
    if (kind_ == Kind::kFixed)
        return false;
    // One write state, or any number of read states.
    const bool singleWrite = (needed & (needed - 1)) == 0;
    if (!IsReadOnlyState(needed) && !singleWrite)
        return false;
    if (kind_ == Kind::kBuffer)
        return (needed & kDepthStates) == 0;
    return (needed & ~kTexturePromotable) == 0;
}

bool ResourceStates::Transition(uint32_t subresource, D3D12_RESOURCE_STATES before,
                                D3D12_RESOURCE_STATES after, D3D12_RESOURCE_STATES* actual) {
    std::lock_guard lock(mutex_);
    bool matched = true;
    auto apply = [&](uint32_t index) {
        if (states_[index] != before) {
            if (matched)
                *actual = states_[index];
            matched = false;
        }
        if (kind_ != Kind::kFixed)
            states_[index] = after;
        promotedToRead_[index] = 0;
    };
    if (subresource == D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES) {
        for (uint32_t i = 0; i < states_.size(); ++i) apply(i);
    } else {
        apply(subresource);
    }
    return matched;
}

bool ResourceStates::Use(uint32_t subresource, D3D12_RESOURCE_STATES needed, D3D12_RESOURCE_STATES* actual) {
    std::lock_guard lock(mutex_);
    D3D12_RESOURCE_STATES& state = states_[subresource];
    if ((state & needed) == needed && needed != 0)
        return true;
    if (state == D3D12_RESOURCE_STATE_COMMON && CanPromote(needed)) {
        state = needed;
        promotedToRead_[subresource] = IsReadOnlyState(needed);
        return true;
    }
    // A resource promoted to read states may gather more read states.
    if (promotedToRead_[subresource] && IsReadOnlyState(needed) && CanPromote(needed)) {
        state = static_cast<D3D12_RESOURCE_STATES>(state | needed);
        return true;
    }
    *actual = state;
    return false;
}

void ResourceStates::Decay() {
    std::lock_guard lock(mutex_);
    if (kind_ == Kind::kFixed)
        return;
    for (size_t i = 0; i < states_.size(); ++i) {
        if (kind_ == Kind::kBuffer || promotedToRead_[i])
            states_[i] = D3D12_RESOURCE_STATE_COMMON;
        promotedToRead_[i] = 0;
    }
}

D3D12_RESOURCE_STATES ResourceStates::Get(uint32_t subresource) const {
    std::lock_guard lock(mutex_);
    return states_[subresource];
}

}  // namespace sw
