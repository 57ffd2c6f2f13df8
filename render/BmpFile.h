// The frame dump's file format: a 32-bit BI_RGB bitmap stored top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes); the pixels follow at once.
constexpr size_t kBmpHeaderBytes = 54;

// The whole file image of a width x height picture: both headers filled in, then width x height x 4
// zero bytes for the pixels (blue, green, red, fourth byte), rows top first without padding.
// bfSize holds the file's length; biSizeImage stays 0, which BI_RGB allows; biHeight is negative to mark
// the top-down order.
std::vector<uint8_t> NewBmpFileBuffer(uint32_t width, uint32_t height);
