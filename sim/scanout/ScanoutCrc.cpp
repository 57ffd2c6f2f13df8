/*
 * Computes the CRC-32 of a frame's pixels, or of a black frame of a given size, by chaining one
 * Crc32 call per row from a start of 0.
 */
#include "sim/scanout/ScanoutCrc.h"

#include "sim/scanout/Crc32.h"

#include <sw_driver.h>

#include <vector>

namespace sim {

uint32_t PixelsCrc(const SwPixels& pixels, uint32_t bytesPerPixel) {
    const auto* row = static_cast<const uint8_t*>(pixels.data);
    size_t rowBytes = size_t(pixels.width) * bytesPerPixel;
    uint32_t crc = 0;
    for (UINT y = 0; y < pixels.height; ++y, row += pixels.rowPitch) {
        crc = Crc32(crc, row, rowBytes);
    }
    return crc;
}

// Builds a single black row and feeds it in height times, so a 1920-pixel row of 4-byte pixels
// needs 7680 bytes whatever the height.
uint32_t BlackFrameCrc(const SurfaceFormat& format, uint32_t width, uint32_t height) {
    std::vector<uint8_t> row;
    row.reserve(size_t(width) * format.bytesPerPixel);
    for (uint32_t x = 0; x < width; ++x) {
        row.insert(row.end(), format.black.begin(), format.black.end());
    }
    uint32_t crc = 0;
    for (uint32_t y = 0; y < height; ++y) {
        crc = Crc32(crc, row.data(), row.size());
    }
    return crc;
}

}  // namespace sim
