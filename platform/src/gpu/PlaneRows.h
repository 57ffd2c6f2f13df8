// A plane's values along a run of pixels on one row (the pixel program's interpolated inputs), a
// vector at a time where the processor has wide vectors (TexelVectorBits). Each product and sum is
// rounded on its own, never fused, so every width gives the scalar code's bits.
#pragma once

#include <cstdint>

namespace sw {

enum class PlaneRowKind {
    kPlain,       // out[i] = base + step * i
    kTimes,       // out[i] = (base + step * i) * factor[i]
    kReciprocal,  // out[i] = 1 / (base + step * i)
};

// For i < n, n at most SW_PIXEL_BATCH; `factor` is read only for kTimes.
void PlaneRow(PlaneRowKind kind, float base, float step, const float* factor, uint32_t n, float* out);

}  // namespace sw
