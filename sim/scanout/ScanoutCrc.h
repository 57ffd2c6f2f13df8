// The checksum the trace gives for a frame shown: CRC-32 of the visible pixels, row by row, each row
// width * bytes-per-pixel bytes as the surface's format stores them (row padding left out).
#pragma once

#include "sim/scanout/SurfaceFormat.h"

#include <cstdint>

struct SwPixels;

namespace sim {

uint32_t PixelsCrc(const SwPixels& pixels, uint32_t bytesPerPixel);
// What a blanked display shows: opaque black of the format, width x height.
uint32_t BlackFrameCrc(const SurfaceFormat& format, uint32_t width, uint32_t height);

}  // namespace sim
