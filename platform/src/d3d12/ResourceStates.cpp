/*
 * Keeps one state per subresource and decides whether a barrier or an access fits it. Transition
 * sets the state explicitly, Use promotes it implicitly, and Decay returns it to COMMON where the
 * kind allows. m_promotedToRead ties them together: Use sets it, Transition clears it, and Decay
 * consults it. These methods and Get hold m_mutex, while CanPromote reads only the constant m_kind
 * and so can run inside Use's lock.
 */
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

// COMMON is zero and would pass the mask test, so it is excluded explicitly. A single write bit
// makes a combination fail.
bool IsReadOnlyState(D3D12_RESOURCE_STATES states) {
    return states != 0 && (states & ~kReadStates) == 0;
}

ResourceStates::ResourceStates(uint32_t subresources, D3D12_RESOURCE_STATES initial, Kind kind)
    : m_kind(kind), m_states(subresources, initial), m_promotedToRead(subresources, 0) {}

bool ResourceStates::CanPromote(D3D12_RESOURCE_STATES needed) const {
    if (m_kind == Kind::kFixed)
        return false;
    // One write state, or any number of read states.
    const bool singleWrite = (needed & (needed - 1)) == 0;
    // Clearing the lowest set bit leaves 0 for a single state: 0x400 & 0x3FF is 0. Both
    // shader-read bits together, 0xC0, fail that test but pass as read-only, while copy source
    // plus copy destination, 0xC00, fails both.
    if (!IsReadOnlyState(needed) && !singleWrite)
        return false;
    if (m_kind == Kind::kBuffer)
        return (needed & kDepthStates) == 0;
    return (needed & ~kTexturePromotable) == 0;
}

bool ResourceStates::Transition(uint32_t subresource, D3D12_RESOURCE_STATES before,
                                D3D12_RESOURCE_STATES after, D3D12_RESOURCE_STATES* actual) {
    std::lock_guard lock(m_mutex);
    bool matched = true;
    auto apply = [&](uint32_t index) {
        // With ALL_SUBRESOURCES only the first mismatch reaches `actual`; later ones are still
        // moved to `after`.
        if (m_states[index] != before) {
            if (matched)
                *actual = m_states[index];
            matched = false;
        }
        if (m_kind != Kind::kFixed)
            m_states[index] = after;
        // An explicit barrier ends the promotion, so Decay leaves a texture in `after`.
        m_promotedToRead[index] = 0;
    };
    if (subresource == D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES) {
        for (uint32_t i = 0; i < m_states.size(); ++i) apply(i);
    } else {
        apply(subresource);
    }
    return matched;
}

bool ResourceStates::Use(uint32_t subresource, D3D12_RESOURCE_STATES needed, D3D12_RESOURCE_STATES* actual) {
    std::lock_guard lock(m_mutex);
    D3D12_RESOURCE_STATES& state = m_states[subresource];
    // Every state contains zero bits, so without the second test a request for COMMON would
    // succeed in any state.
    if ((state & needed) == needed && needed != 0)
        return true;
    if (state == D3D12_RESOURCE_STATE_COMMON && CanPromote(needed)) {
        state = needed;
        m_promotedToRead[subresource] = IsReadOnlyState(needed);
        return true;
    }
    // A resource promoted to read states may gather more read states.
    if (m_promotedToRead[subresource] && IsReadOnlyState(needed) && CanPromote(needed)) {
        // For example, a texture promoted to PIXEL_SHADER_RESOURCE (0x80) and then used as
        // COPY_SOURCE (0x800) ends in 0x880.
        state = static_cast<D3D12_RESOURCE_STATES>(state | needed);
        return true;
    }
    *actual = state;
    return false;
}

void ResourceStates::Decay() {
    std::lock_guard lock(m_mutex);
    if (m_kind == Kind::kFixed)
        return;
    for (size_t i = 0; i < m_states.size(); ++i) {
        // A texture promoted to COPY_DEST has no read flag, so it stays there until a barrier
        // moves it.
        if (m_kind == Kind::kBuffer || m_promotedToRead[i])
            m_states[i] = D3D12_RESOURCE_STATE_COMMON;
        m_promotedToRead[i] = 0;
    }
}

D3D12_RESOURCE_STATES ResourceStates::Get(uint32_t subresource) const {
    std::lock_guard lock(m_mutex);
    return m_states[subresource];
}

}  // namespace sw
