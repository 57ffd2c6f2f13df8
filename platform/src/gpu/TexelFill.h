// Fills a run of texels with one packed colour: the inner loop of clears and of triangles whose colour
// is the same everywhere.
#pragma once

#include <cstdint>

namespace sw {

// Stores `texel` (bytesPerTexel of 4, 8 or 16) `count` times from `dst`, changing only the bits in
// `maskBits`; `fullBits` is the mask of every bit (for 16-byte texels the masks name whole channels).
void FillTexels(uint8_t* dst, uint32_t bytesPerTexel, uint32_t count, const uint8_t* texel, uint64_t maskBits,
                uint64_t fullBits);

}  // namespace sw
