#include "sim/scanout/FrameCopy.h"

#include "sim/scanout/SurfaceFormat.h"

#include <cstring>

namespace sim {

size_t FrameCopy::BytesOf(const ScanoutFrame& frame) {
    if (frame.blanked || !frame.pixels) {
        return 0;
    }
    const std::optional<SurfaceFormat> format = SurfaceFormatFromDxgi(frame.pixels->format);
    return format ? size_t(frame.pixels->width) * frame.pixels->height * format->bytesPerPixel : 0;
}

bool FrameCopy::CopyFrom(const ScanoutFrame& frame) {
    m_frame = frame;
    m_frame.pixels = nullptr;
    m_hasPixels = false;  // the room stays for the next frame
    if (frame.blanked) {
        return true;
    }
    if (!frame.pixels) {
        return false;
    }
    const SwPixels& pixels = *frame.pixels;
    const std::optional<SurfaceFormat> format = SurfaceFormatFromDxgi(pixels.format);
    if (!format) {
        return false;
    }
    const size_t row = size_t(pixels.width) * format->bytesPerPixel;
    m_bytes.resize(row * pixels.height);  // a frame of the last one's size: nothing allocated or cleared
    const auto* in = static_cast<const uint8_t*>(pixels.data);
    if (pixels.rowPitch == row) {
        std::memcpy(m_bytes.data(), in, m_bytes.size());
    } else {
        for (uint32_t y = 0; y < pixels.height; ++y) {
            std::memcpy(m_bytes.data() + y * row, in + size_t(y) * pixels.rowPitch, row);
        }
    }
    m_pixels = pixels;
    m_pixels.rowPitch = uint32_t(row);
    m_pixels.data = m_bytes.data();  // a move of the vector keeps its rows where they are
    m_hasPixels = true;
    return true;
}

ScanoutFrame FrameCopy::Frame() const {
    ScanoutFrame frame = m_frame;
    if (m_hasPixels) {
        frame.pixels = &m_pixels;
    }
    return frame;
}

}  // namespace sim
