// Which source pixels make up each destination pixel along one axis, and with what weights.
//   Fant, shrinking: the area average of every source pixel the destination pixel covers, partial
//     pixels at either end weighted by the part covered (an integer 2:1 step is a plain average).
//   Fant, growing: linear interpolation between the two nearest source pixel centres.
//   Nearest neighbour: the one source pixel under the destination pixel's centre.
// Interior weights of a box are all equal, so a span is stored as four numbers, and a table costs
// memory in proportion to the destination only.
#pragma once

#include <wincodec.h>

#include <vector>

namespace sw::wic {

struct Span {
    UINT first;
    UINT count;
    float firstWeight;
    float middleWeight;
    float lastWeight;

    float Weight(UINT k) const { return k == 0 ? firstWeight : k + 1 == count ? lastWeight : middleWeight; }
    UINT End() const { return first + count; }
};

std::vector<Span> MakeSpans(UINT sourceLength, UINT destinationLength, WICBitmapInterpolationMode mode);

}  // namespace sw::wic
