// A frame shown, as 8-bit RGB: rows of RGB bytes for the capture files, and the same colours scaled
// into the panel window's 32-bit pixels. Ten-bit channels are rounded to eight bits, half floats
// clamped to 0..1.
#pragma once

#include "sim/scanout/ScanoutSink.h"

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

// Where a picture of width x height goes in a box, scaled to fit it with its aspect kept and centred:
// the rest of the box is the letterbox's bars. All zero when either size is empty.
struct FitRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
FitRect FitInside(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight);

// The frame scaled (nearest pixel) to fit width x height, in one pass, as rows `pitch` bytes apart of
// 32-bit pixels 0xFFRRGGBB in the machine's byte order, with black bars around it; all black when
// the frame was blanked. False, with nothing written, when FrameToRgb would give an empty picture.
bool FrameToXrgbFit(const ScanoutFrame& frame, uint8_t* rows, size_t pitch, uint32_t width, uint32_t height);

}  // namespace sim
