/*
 * Turns a scanned-out frame into 8-bit RGB, either in a new image or in rows the caller provides.
 * FrameToRgb sizes the image and leaves the work to FrameToRgbRows, which checks the frame before
 * writing and converts it row by row. Alpha is dropped in each format.
 */
#include "sim/FrameRgb.h"

#include "sim/SurfaceFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {
namespace {

// Adding 511, half the divisor, rounds to nearest: 1023 gives 255, 3 gives 1276 / 1023 = 1, and 2
// gives 1021 / 1023 = 0.
uint8_t From10(uint32_t value) {
    return uint8_t((value * 255 + 511) / 1023);
}

float HalfToFloat(uint16_t half) {
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    if (exponent == 0) {
        // Subnormals have no implicit leading bit, and zero falls out of the same formula.
        value = std::ldexp(float(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? 0.0f : INFINITY;  // NaN shows as black
    } else {
        // 25 is the exponent bias of 15 plus the 10 mantissa bits. For 0x3C00 the exponent is 15
        // and the mantissa 0, so 1024 * 2^-10 = 1.0.
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    }
    return (half & 0x8000) ? -value : value;
}

uint8_t FromUnitFloat(float value) {
    // Negative values become 0 and values above 1, infinity included, become 255; 0.5 gives 127.5,
    // which rounds to 128.
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// One row of `width` pixels in `format` (one a surface can have) to RGB.
void ConvertRow(DXGI_FORMAT format, const uint8_t* in, uint8_t* out, uint32_t width) {
    switch (format) {
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            return;
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
                std::memcpy(out, in, 3);
            }
            return;
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
                uint32_t packed;
                // Copied rather than cast, so the row needs no particular alignment. Red sits in
                // the lowest ten bits and the top two are alpha.
                std::memcpy(&packed, in, 4);
                out[0] = From10(packed & 0x3FF);
                out[1] = From10((packed >> 10) & 0x3FF);
                out[2] = From10((packed >> 20) & 0x3FF);
            }
            return;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            for (uint32_t x = 0; x < width; ++x, in += 8, out += 3) {
                for (int c = 0; c < 3; ++c) {
                    uint16_t half;
                    std::memcpy(&half, in + 2 * c, 2);
                    out[c] = FromUnitFloat(HalfToFloat(half));
                }
            }
            return;
        default:
            return;
    }
}

}  // namespace

bool FrameToRgbRows(const ScanoutFrame& frame, uint8_t* rows, size_t pitch) {
    // Tested first because a blanked frame needs no pixels. Only width * 3 bytes of each row are
    // cleared, so padding within the pitch is left alone.
    if (frame.blanked) {
        for (uint32_t y = 0; y < frame.height; ++y) {
            std::memset(rows + y * pitch, 0, size_t(frame.width) * 3);
        }
        return true;
    }
    // All refusals happen before the first write, which keeps the caller's rows unchanged on
    // failure.
    if (!frame.pixels || frame.pixels->width != frame.width || frame.pixels->height != frame.height ||
        !SurfaceFormatFromDxgi(frame.pixels->format)) {
        return false;
    }
    const SwPixels& pixels = *frame.pixels;
    const auto* in = static_cast<const uint8_t*>(pixels.data);
    for (uint32_t y = 0; y < pixels.height; ++y) {
        ConvertRow(pixels.format, in + size_t(y) * pixels.rowPitch, rows + y * pitch, pixels.width);
    }
    return true;
}

RgbImage FrameToRgb(const ScanoutFrame& frame) {
    RgbImage image;
    image.width = frame.width;
    image.height = frame.height;
    // Widening before multiplying keeps a large frame's byte count out of 32-bit arithmetic.
    image.rgb.resize(size_t(frame.width) * frame.height * 3);
    if (!FrameToRgbRows(frame, image.rgb.data(), size_t(frame.width) * 3)) {
        return {};
    }
    return image;
}

}  // namespace sim
