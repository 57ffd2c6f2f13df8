// Holds a frame of the software GPU to the same frame drawn by another Direct3D 12, by the rules a
// Direct3D 12 implementation must keep for the target's format: 8-bit UNORM samples equal;
// R10G10B10A2 samples within one 10-bit step (float to UNORM may be off by 0.6 ULP, so a value near a
// half may land a step either side of the nearest); R16G16B16A16_FLOAT within half-float rounding
// (equal, or neighbouring half values of one sign). Coverage follows from these: an edge pixel drawn
// by one side only differs.
#pragma once

#include <string>
#include <vector>

#include "PngPixels.h"

namespace rendercheck {

enum class SampleRule {
    Equal,
    WithinOneTenBitStep,  // samples holding 10-bit values as PNGs hold them (v << 6 | v >> 4)
    HalfFloatRounding,    // samples holding half-float bit patterns
};

struct Comparison {
    size_t differingPixels = 0;
    // Differing pixels the comparison was told either side may draw; not in differingPixels.
    size_t allowedPixels = 0;
    // The first differing pixel, as "(x, y): ours (r, g, b, a), theirs (r, g, b, a)"; empty when none.
    std::string first;
};

// `eitherWay`: when not empty, one flag per pixel, row by row; a flagged pixel may differ. Pictures of
// different sizes differ everywhere.
Comparison ComparePixels(const PngPixels& ours, const PngPixels& theirs, SampleRule rule,
                         const std::vector<bool>& eitherWay = {});

}  // namespace rendercheck
