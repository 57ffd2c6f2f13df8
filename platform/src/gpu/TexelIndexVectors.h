// The texels a batch of point samples takes (TexelIndices for u and v), a vector at a time where the
// processor has wide vectors, with whether all of them lie inside the texture.
#pragma once

#include <cstdint>

namespace sw {

// x[i], y[i] = TexelIndices of u[i] on `width` texels and of v[i] on `height`; true when every
// position lies inside the texture.
bool PointTexels(const float* u, const float* v, uint32_t count, uint32_t width, uint32_t height, int32_t* x,
                 int32_t* y);

// Whether every (x[i], y[i]) lies in a width x height texture.
bool InsideTexture(const int32_t* x, const int32_t* y, uint32_t count, uint32_t width, uint32_t height);

}  // namespace sw
