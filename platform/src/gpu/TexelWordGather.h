// Texels of four bytes read by their positions a vector at a time, for sampling where every position
// lies inside the texture: the offsets are worked out and the texels gathered in one pass, with no
// address per texel stored and read back; a vector whose texels lie close together on one row is one
// load and a permute.
#pragma once

#include <cstdint>

namespace sw {

// Whether every texel of a texture of `height` rows `rowPitch` bytes apart has a 32-bit offset, as
// the gathers take them.
bool FitsWordOffsets(uint32_t rowPitch, uint32_t height);

// words[i] = the 4-byte texel at column x[i] of row y[i] of `data` (rows of `width` texels,
// `rowPitch` bytes apart); every position lies inside the texture and the texture FitsWordOffsets.
void GatherTexelWords(const uint8_t* data, uint32_t rowPitch, uint32_t width, const int32_t* x,
                      const int32_t* y, uint32_t count, uint32_t* words);

}  // namespace sw
