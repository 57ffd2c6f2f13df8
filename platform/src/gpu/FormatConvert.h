// The documented conversions between shader floats and stored texels: UNORM (clamp, scale, add 0.5,
// truncate), sRGB (encode and decode), 10:10:10:2 and 16-bit float (float32 to float16 rounds toward
// zero and saturates to the largest finite value).
#pragma once

#include <dxgiformat.h>

#include <cstdint>

namespace sw {

// Clamps to [0, 1]; NaN becomes 0.
inline float Saturate(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
inline uint32_t FloatToUnorm(float v, float maxCode) {
    return static_cast<uint32_t>(Saturate(v) * maxCode + 0.5f);
}
// Linear float to 8-bit sRGB code.
uint32_t FloatToSrgb8(float v);
float Srgb8ToFloat(uint32_t code);
uint16_t FloatToHalf(float v);
float HalfToFloat(uint16_t h);

// Encodes one colour in a render-target format; false for formats that cannot be rendered to.
bool EncodeColor(DXGI_FORMAT format, const float rgba[4], void* texel);
// The bits of a packed texel that a D3D12_COLOR_WRITE_ENABLE mask lets through.
uint64_t WriteMaskBits(DXGI_FORMAT format, uint32_t writeMask);

// Converts `count` colours given as four planes (plane c at rgba + c * stride) and stores them as
// consecutive texels at `dst`, changing only the bits in `maskBits`.
using SpanStoreFn = void (*)(const float* rgba, uint32_t stride, uint32_t count, void* dst,
                             uint64_t maskBits);
// Null for formats that cannot be rendered to.
SpanStoreFn GetSpanStore(DXGI_FORMAT format);

// Reads `count` texels from the addresses given and writes them as four planes (plane c at
// rgba + c * stride), with the defaults for missing components (0 for colour, 1 for alpha).
using TexelLoadFn = void (*)(const uint8_t* const* texels, uint32_t count, float* rgba, uint32_t stride);
// Null for formats that cannot be sampled.
TexelLoadFn GetTexelLoad(DXGI_FORMAT format);

// The same for texels of four bytes already read, one 32-bit word each (see GatherTexelWords): the
// same floats as the TexelLoadFn gives.
using TexelWordLoadFn = void (*)(const uint32_t* words, uint32_t count, float* rgba, uint32_t stride);
// Null for the formats that have none (the TexelLoadFn is used instead).
TexelWordLoadFn GetTexelWordLoad(DXGI_FORMAT format);

}  // namespace sw
