// How a frame's texels are written to a PNG, losslessly: 8-bit UNORM formats as 8-bit RGBA (B8G8R8X8's
// unused byte as opaque alpha), R10G10B10A2 as 16-bit RGBA with each value's bits repeated from the top
// (v << 6 | v >> 4, alpha a * 0x5555), and R16G16B16A16_FLOAT as 16-bit RGBA holding the half-floats'
// bit patterns.
#pragma once

#include <cstdint>
#include <vector>

#include "FrameReadback.h"

namespace rendercheck {

struct PngPixels {
    UINT width = 0;
    UINT height = 0;
    int bitDepth = 8;               // 8 or 16
    std::vector<uint16_t> samples;  // R, G, B, A per pixel, row by row
};

PngPixels ToPngPixels(const FrameTexels& texels);

}  // namespace rendercheck
