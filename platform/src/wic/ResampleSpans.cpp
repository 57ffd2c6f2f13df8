/*
 * Works out, for one axis, which run of source pixels feeds each destination pixel and how much
 * each counts. MakeSpans derives the step between the two lengths and picks nearest, Box or Linear
 * per pixel. The weights of a span add up to 1, apart from float rounding. The source length must
 * be at least 1, since the last index is found by subtracting 1.
 */
#include "wic/ResampleSpans.h"

#include <algorithm>
#include <cmath>

namespace sw::wic {
namespace {

Span Box(double start, double end, double scale, UINT sourceLength) {
    const UINT first = static_cast<UINT>(start);
    // Last pixel touched, inclusive: an end of exactly 4.0 gives 3. The minimum guards against
    // rounding that pushes end past the source.
    const UINT last = std::min(static_cast<UINT>(std::ceil(end)) - 1, sourceLength - 1);
    Span span{first, last - first + 1, 0.0f, float(1.0 / scale), 0.0f};
    if (span.count == 1) {
        span.firstWeight = span.lastWeight = 1.0f;
        return span;
    }
    // With a step of 2.5, the first pixel covers 0 to 2.5 and gets the weights 0.4, 0.4 and 0.2.
    span.firstWeight = float((first + 1 - start) / scale);
    span.lastWeight = float((end - last) / scale);
    return span;
}

Span Linear(UINT index, double scale, UINT sourceLength) {
    // The destination pixel centre in source pixel units, between two source centres.
    const double centre = std::clamp((index + 0.5) * scale - 0.5, 0.0, double(sourceLength - 1));
    const UINT first = static_cast<UINT>(centre);
    const float t = float(centre - first);
    // On the last source pixel or exactly on a centre there is no second neighbour to blend, so
    // one pixel takes full weight.
    if (first + 1 >= sourceLength || t == 0.0f)
        return {first, 1, 1.0f, 1.0f, 1.0f};
    return {first, 2, 1.0f - t, 0.0f, t};
}

}  // namespace

std::vector<Span> MakeSpans(UINT sourceLength, UINT destinationLength, WICBitmapInterpolationMode mode) {
    std::vector<Span> spans(destinationLength);
    const double scale = double(sourceLength) / destinationLength;
    for (UINT i = 0; i < destinationLength; ++i) {
        if (mode == WICBitmapInterpolationModeNearestNeighbor) {
            // Going from 4 pixels to 2, the centres fall at 1.0 and 3.0, which picks source pixels
            // 1 and 3.
            const UINT at = std::min(static_cast<UINT>((i + 0.5) * scale), sourceLength - 1);
            spans[i] = {at, 1, 1.0f, 1.0f, 1.0f};
        } else if (scale >= 1.0) {
            spans[i] = Box(i * scale, (i + 1) * scale, scale, sourceLength);
        } else {
            spans[i] = Linear(i, scale, sourceLength);
        }
    }
    return spans;
}

}  // namespace sw::wic
