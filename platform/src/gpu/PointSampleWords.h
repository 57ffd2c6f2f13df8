// Point samples of textures whose texels are gathered as words (the formats GetTexelWordLoad has),
// sixteen at a time from the coordinates to the floats: the texel positions, the texels and their
// channels stay in registers between the steps instead of going through arrays.
#pragma once

#include "gpu/ShaderBindings.h"

#include <cstdint>

namespace sw {

// out (four planes, plane c at out + c * SW_PIXEL_BATCH) = the texels at TexelIndices of u and v, as
// GatherTexelWords and the texture's loadWords give them. False, with nothing written, unless the
// processor has 512-bit vectors (TexelVectorBits), the texture has a word load and FitsWordOffsets.
// A group of sixteen (the last may be shorter) with a position outside the texture is left to the
// address modes: its bit in *outsideGroups is set and its positions written to x and y.
bool PointSampleWords(const BoundTexture& tex, const float* u, const float* v, uint32_t count, float* out,
                      int32_t* x, int32_t* y, uint32_t* outsideGroups);

}  // namespace sw
