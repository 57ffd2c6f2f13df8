// Holds a frame of the software GPU to the same frame drawn by another Direct3D 12, by the rules a
// Direct3D 12 implementation must keep for the target's format: UNORM targets (8 and 10 bits) equal
// in every sample, R16G16B16A16_FLOAT within half-float rounding (equal, or neighbouring half values
// of one sign). Coverage follows from the first rule: an edge pixel drawn by one side only differs.
#pragma once

#include <string>

#include "PngPixels.h"

namespace rendercheck {

struct Comparison {
    size_t differingPixels = 0;
    // The first differing pixel, as "(x, y): ours (r, g, b, a), theirs (r, g, b, a)"; empty when none.
    std::string first;
};

// `halfFloats`: the samples are half-float bit patterns. Pictures of different sizes differ everywhere.
Comparison ComparePixels(const PngPixels& ours, const PngPixels& theirs, bool halfFloats);

}  // namespace rendercheck
