// The surfaces whose pixels the scan-out is reading, locked through the GPU's scan-out hook (GpuHooks.h)
// so the GPU's writes to them wait. The hook's lock is a reader lock of the surface that must be let
// go on the thread that took it, and not taken twice: so the holds are counted per surface, and only
// the driver's timing thread takes and lets go of them.
#pragma once

#include "sim/driver/GpuHooks.h"

#include <wrl/client.h>

#include <cstddef>
#include <map>
#include <optional>

namespace sim {

class PixelHolds {
  public:
    PixelHolds() = default;
    ~PixelHolds() { ReleaseAll(); }
    PixelHolds(const PixelHolds&) = delete;
    PixelHolds& operator=(const PixelHolds&) = delete;

    // One more hold of the surface's pixels; none when they cannot be read (nothing is held then).
    std::optional<SwPixels> Hold(ID3D12Resource* surface);
    // Gives back one hold; the last one unlocks the surface.
    void Release(ID3D12Resource* surface);
    void ReleaseAll();

  private:
    struct Held {
        Microsoft::WRL::ComPtr<ID3D12Resource> surface;  // kept alive while locked
        SwPixels pixels{};
        size_t count = 0;
    };
    std::map<ID3D12Resource*, Held> m_held;
};

}  // namespace sim
