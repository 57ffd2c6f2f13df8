// Where a correct Direct3D 12 may take either of two texels in the image scene. A point sample's
// texel is floor(u × size) of the coordinate snapped to at least 8 fractional bits, so a coordinate
// within 1/512 texel below an edge may be taken as the next texel, and the interpolated coordinate
// carries its own float rounding: pixels whose sample lies within 1/256 texel of an edge, in either
// direction, may show either neighbour.
#pragma once

#include <cstdint>
#include <vector>

namespace rendercheck {

// One flag per target pixel, row by row, for the image scene's geometry: the picture stretched over
// each eye half (width / 2 × height), u from 0 at the half's left edge, v from 0 at the top.
std::vector<bool> PixelsNearTexelEdges(uint32_t targetWidth, uint32_t targetHeight, uint32_t textureWidth,
                                       uint32_t textureHeight);

}  // namespace rendercheck
