// Turns render-target pixels into the blue, green, red and fourth byte of a 32-bit BMP pixel.
#pragma once

#include <dxgiformat.h>

#include <cstddef>
#include <cstdint>

// Bytes one pixel of `format` takes in a row, or 0 when the frame dump cannot convert the format.
uint32_t DumpBytesPerPixel(DXGI_FORMAT format);

// Converts `width` pixels of `format` (one DumpBytesPerPixel knows) from `source` into 4 bytes each at
// `destination`: blue, green, red, then alpha (or the X byte as stored). Channels wider than 8 bits are
// rounded as Direct3D converts to 8-bit UNORM; float channels are clamped to 0..1 first.
void ConvertRowToBgra(DXGI_FORMAT format, const uint8_t* source, uint8_t* destination, size_t width);
