/*
 * Turns a scanned-out frame into 8-bit colour, either at its own size as packed RGB or scaled into
 * a window's 32-bit rows with black bars. Both paths check the frame's pixels first, then convert
 * row by row through a loop chosen by surface format. The caller supplies two small functions to
 * that loop, one choosing the source column and one storing the result. A blanked frame counts as
 * a success and comes out black whatever its pixels hold.
 */
#include "sim/viewers/FrameRgb.h"

#include "sim/scanout/SurfaceFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sim {
namespace {

uint8_t From10(uint32_t value) {
    // Adding half the divisor rounds to nearest: 1023 gives 255 and 512 gives 128.
    return uint8_t((value * 255 + 511) / 1023);
}

float HalfToFloat(uint16_t half) {
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    if (exponent == 0) {
        // Subnormal: no implied leading one, so the mantissa counts steps of 2^-24.
        value = std::ldexp(float(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa ? 0.0f : INFINITY;  // NaN shows as black
    } else {
        // The implied leading one is bit 10, hence 25 rather than 15 is taken off: 0x3C00 has
        // exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1.
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    }
    return (half & 0x8000) ? -value : value;
}

uint8_t FromUnitFloat(float value) {
    // Values outside 0..1 are clipped, so infinity becomes 255 and negatives 0. A NaN would pass
    // through the clamp, which is why HalfToFloat removes it earlier.
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

struct Rgb {
    uint8_t r, g, b;
};

// One pixel of each format a surface can have, as 8-bit RGB.
Rgb ReadBgra8(const uint8_t* in) {
    // The fourth byte is ignored, so this reader serves the alpha and the X8 layouts alike.
    return {in[2], in[1], in[0]};
}

Rgb ReadRgba8(const uint8_t* in) {
    return {in[0], in[1], in[2]};
}

Rgb ReadRgb10a2(const uint8_t* in) {
    uint32_t packed;
    // Copied rather than cast, as the row pointer need not be aligned for a 32-bit read.
    std::memcpy(&packed, in, 4);
    return {From10(packed & 0x3FF), From10((packed >> 10) & 0x3FF), From10((packed >> 20) & 0x3FF)};
}

Rgb ReadRgba16f(const uint8_t* in) {
    uint8_t out[3];
    for (int c = 0; c < 3; ++c) {
        uint16_t half;
        std::memcpy(&half, in + 2 * c, 2);
        out[c] = FromUnitFloat(HalfToFloat(half));
    }
    return {out[0], out[1], out[2]};
}

// Pixels 0..count-1 of an output row from the source row `in`: output pixel i shows source column
// column(i).
template <Rgb (*Read)(const uint8_t*), size_t kBytesPerPixel, typename Column, typename Put>
void ConvertPixels(const uint8_t* in, uint32_t count, Column column, Put put) {
    for (uint32_t i = 0; i < count; ++i) {
        put(i, Read(in + size_t(column(i)) * kBytesPerPixel));
    }
}

// The same for a format a surface can have (others: nothing); one loop per format.
template <typename Column, typename Put>
void ConvertRow(DXGI_FORMAT format, const uint8_t* in, uint32_t count, Column column, Put put) {
    switch (format) {
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM:
            return ConvertPixels<ReadBgra8, 4>(in, count, column, put);
        case DXGI_FORMAT_R8G8B8A8_UNORM:
            return ConvertPixels<ReadRgba8, 4>(in, count, column, put);
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return ConvertPixels<ReadRgb10a2, 4>(in, count, column, put);
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return ConvertPixels<ReadRgba16f, 8>(in, count, column, put);
        default:
            // The output row stays as it was; callers avoid this by going through ReadablePixels
            // first.
            return;
    }
}

// Pixels that a frame (not blanked) lets us read: of its size and a format a surface can have.
const SwPixels* ReadablePixels(const ScanoutFrame& frame) {
    // The sizes must match because callers size their output from the frame but loop over the
    // pixels' own size.
    if (!frame.pixels || frame.pixels->width != frame.width || frame.pixels->height != frame.height ||
        frame.width == 0 || frame.height == 0 || !SurfaceFormatFromDxgi(frame.pixels->format)) {
        return nullptr;
    }
    return frame.pixels;
}

// The source pixel nearest the centre of output pixel i of n that spans `source` pixels.
uint32_t Nearest(uint32_t i, uint32_t n, uint32_t source) {
    // Centres lie at (i + 1/2) * source / n, doubled here to stay in whole numbers. Shrinking 4
    // pixels to 2 picks columns 1 and 3. As 2i + 1 is less than 2n, the result stays below
    // `source`.
    return uint32_t((uint64_t(i) * 2 + 1) * source / (uint64_t(n) * 2));
}

}  // namespace

bool FrameToRgbRows(const ScanoutFrame& frame, uint8_t* rows, size_t pitch) {
    if (frame.blanked) {
        for (uint32_t y = 0; y < frame.height; ++y) {
            // Only the pixels are cleared; padding up to `pitch` is left alone.
            std::memset(rows + y * pitch, 0, size_t(frame.width) * 3);
        }
        return true;
    }
    const SwPixels* pixels = ReadablePixels(frame);
    if (!pixels) {
        return false;
    }
    const auto* in = static_cast<const uint8_t*>(pixels->data);
    for (uint32_t y = 0; y < pixels->height; ++y) {
        uint8_t* out = rows + y * pitch;
        ConvertRow(
            pixels->format, in + size_t(y) * pixels->rowPitch, pixels->width, [](uint32_t x) { return x; },
            [out](uint32_t x, Rgb rgb) {
                out[3 * x] = rgb.r;
                out[3 * x + 1] = rgb.g;
                out[3 * x + 2] = rgb.b;
            });
    }
    return true;
}

FitRect FitInside(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight) {
    FitRect fit;
    if (width == 0 || height == 0 || boxWidth == 0 || boxHeight == 0) {
        return fit;
    }
    // The tighter side sets the scale: 1920x1080 in an 800x800 box scales by 800/1920 to 800x450,
    // placed at x 0, y 175.
    const double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
    fit.width = std::clamp(uint32_t(width * scale + 0.5), 1u, boxWidth);
    // A very thin picture would round to 0, so at least one pixel is kept: 10000x1 in a 100x100
    // box becomes 100x1.
    fit.height = std::clamp(uint32_t(height * scale + 0.5), 1u, boxHeight);
    fit.x = (boxWidth - fit.width) / 2;
    fit.y = (boxHeight - fit.height) / 2;
    return fit;
}

bool FrameToXrgbFit(const ScanoutFrame& frame, uint8_t* rows, size_t pitch, uint32_t width, uint32_t height) {
    const SwPixels* pixels = frame.blanked ? nullptr : ReadablePixels(frame);
    if (!frame.blanked && !pixels) {
        return false;
    }
    // A blanked frame gets an empty rectangle, so every row below takes the all-black branch and
    // the null `pixels` is never read.
    const FitRect fit = pixels ? FitInside(pixels->width, pixels->height, width, height) : FitRect{};
    // The column mapping is the same for every row, so its divisions are done once per frame.
    std::vector<uint32_t> columns(fit.width);
    for (uint32_t x = 0; x < fit.width; ++x) {
        columns[x] = Nearest(x, fit.width, pixels->width);
    }
    constexpr uint32_t kBlack = 0xFF000000u;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are written as whole 32-bit values, so `rows` and `pitch` must keep them 4-byte
        // aligned.
        auto* out = reinterpret_cast<uint32_t*>(rows + y * pitch);
        if (y < fit.y || y >= fit.y + fit.height) {
            std::fill(out, out + width, kBlack);
            continue;
        }
        std::fill(out, out + fit.x, kBlack);
        std::fill(out + fit.x + fit.width, out + width, kBlack);
        const uint32_t sourceRow = Nearest(y - fit.y, fit.height, pixels->height);
        const auto* in = static_cast<const uint8_t*>(pixels->data) + size_t(sourceRow) * pixels->rowPitch;
        uint32_t* picture = out + fit.x;
        ConvertRow(
            pixels->format, in, fit.width, [&columns](uint32_t x) { return columns[x]; },
            [picture](uint32_t x, Rgb rgb) {
                // Laid out as 0xFFRRGGBB, with the top byte set as in the bars.
                picture[x] = kBlack | uint32_t(rgb.r) << 16 | uint32_t(rgb.g) << 8 | rgb.b;
            });
    }
    return true;
}

RgbImage FrameToRgb(const ScanoutFrame& frame) {
    RgbImage image;
    image.width = frame.width;
    image.height = frame.height;
    image.rgb.resize(size_t(frame.width) * frame.height * 3);
    if (!FrameToRgbRows(frame, image.rgb.data(), size_t(frame.width) * 3)) {
        // An unreadable frame gives a default image rather than one with the frame's size and
        // blank pixels.
        return {};
    }
    return image;
}

}  // namespace sim
