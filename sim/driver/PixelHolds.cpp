/*
 * Shares one lock among all holds of a surface: the first hold locks it and stores the pixels,
 * later ones get the stored copy, and the last release unlocks. There is no mutex, so calls must
 * stay on one thread.
 */
#include "sim/driver/PixelHolds.h"

namespace sim {

std::optional<SwPixels> PixelHolds::Hold(ID3D12Resource* surface) {
    auto found = m_held.find(surface);
    if (found != m_held.end()) {
        ++found->second.count;
        return found->second.pixels;
    }
    SwPixels pixels{};
    if (FAILED(LockSurfacePixels(surface, &pixels))) {
        return std::nullopt;
    }
    m_held.emplace(surface, Held{surface, pixels, 1});
    return pixels;
}

void PixelHolds::Release(ID3D12Resource* surface) {
    auto found = m_held.find(surface);
    if (found == m_held.end()) {
        return;
    }
    if (--found->second.count == 0) {
        // Unlock comes before the erase, which drops the reference keeping the surface alive.
        UnlockSurfacePixels(surface);
        m_held.erase(found);
    }
}

void PixelHolds::ReleaseAll() {
    for (auto& [surface, held] : m_held) {
        UnlockSurfacePixels(surface);
    }
    m_held.clear();
}

}  // namespace sim
