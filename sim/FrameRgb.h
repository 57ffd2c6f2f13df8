// A frame shown, as 8-bit RGB rows (top row first, no padding): what the capture files and the panel
// window show. Ten-bit channels are rounded to eight bits, half floats clamped to 0..1.
#pragma once

#include "sim/ScanoutSink.h"

#include <cstdint>
#include <vector>

namespace sim {

struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// Opaque black when the frame was blanked; empty (0 x 0) when its pixels could not be read or its
// format is not one a surface can have.
RgbImage FrameToRgb(const ScanoutFrame& frame);
// The same into rows of the caller's (`pitch` bytes apart, room for frame.width x frame.height); false,
// with nothing written, when FrameToRgb would give an empty picture.
bool FrameToRgbRows(const ScanoutFrame& frame, uint8_t* rows, size_t pitch);

}  // namespace sim
