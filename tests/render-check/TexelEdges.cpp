#include "TexelEdges.h"

#include <cmath>

namespace rendercheck {

namespace {

constexpr double kSubTexel = 1.0 / 256.0;

bool NearAnEdge(double scaled) {
    return std::fabs(scaled - std::nearbyint(scaled)) < kSubTexel;
}

}  // namespace

std::vector<bool> PixelsNearTexelEdges(uint32_t targetWidth, uint32_t targetHeight, uint32_t textureWidth,
                                       uint32_t textureHeight) {
    const double half = targetWidth / 2.0;
    std::vector<bool> columns(targetWidth);
    for (uint32_t x = 0; x < targetWidth; ++x) {
        // A centre on the halves' shared edge belongs to the right half (its left edge, by the top-left
        // rule).
        const double centre = x + 0.5;
        const double u = (centre < half ? centre : centre - half) / half;
        columns[x] = NearAnEdge(u * textureWidth);
    }
    std::vector<bool> near(size_t(targetWidth) * targetHeight);
    for (uint32_t y = 0; y < targetHeight; ++y) {
        const bool row = NearAnEdge((y + 0.5) / targetHeight * textureHeight);
        for (uint32_t x = 0; x < targetWidth; ++x) near[size_t(y) * targetWidth + x] = row || columns[x];
    }
    return near;
}

}  // namespace rendercheck
