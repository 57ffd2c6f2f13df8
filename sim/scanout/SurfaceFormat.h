// The mode records' surface format codes (Direct3D 9 numbering) as the surfaces' DXGI formats, and
// what the display shows for black in each.
#pragma once

#include <dxgiformat.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

struct SurfaceFormat {
    DXGI_FORMAT dxgi;
    uint32_t bytesPerPixel;
    // One opaque black pixel as stored: colour 0, alpha (or the unused X channel) all ones or 1.0.
    std::vector<uint8_t> black;
};

// 21, 22, 31, 32 and 113; none for any other code.
std::optional<SurfaceFormat> SurfaceFormatFromCode(uint32_t code);
// The same for a surface's DXGI format.
std::optional<SurfaceFormat> SurfaceFormatFromDxgi(DXGI_FORMAT format);

}  // namespace sim
