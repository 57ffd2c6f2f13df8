/*
 * Writes one trace line per frame, with the checksum of its pixels or, for a blanked frame, of
 * black in the frame's format and size. A frame whose checksum cannot be worked out still gets its
 * line, with crc32 left null.
 */
#include "sim/scanout/ScanoutTraceSink.h"

#include "sim/scanout/ScanoutCrc.h"
#include "sim/scanout/SurfaceFormat.h"

#include <cstdio>

namespace sim {

std::optional<uint32_t> ScanoutTraceSink::FrameCrc(const ScanoutFrame& frame) {
    if (frame.blanked) {
        // The kept checksum is reused while format, width and height all match; a change in one of
        // them replaces it.
        if (!m_black || m_black->format != frame.format || m_black->width != frame.width ||
            m_black->height != frame.height) {
            std::optional<SurfaceFormat> format = SurfaceFormatFromDxgi(frame.format);
            if (!format) {
                return std::nullopt;
            }
            m_black = BlackFrame{frame.format, frame.width, frame.height,
                                 BlackFrameCrc(*format, frame.width, frame.height)};
        }
        return m_black->crc;
    }
    if (!frame.pixels) {
        return std::nullopt;
    }
    std::optional<SurfaceFormat> format = SurfaceFormatFromDxgi(frame.pixels->format);
    if (!format) {
        return std::nullopt;
    }
    return PixelsCrc(*frame.pixels, format->bytesPerPixel);
}

void ScanoutTraceSink::OnScanout(const ScanoutFrame& frame) {
    nlohmann::ordered_json fields = {
        {"display", frame.display}, {"surface", frame.surface}, {"seq", frame.seq}, {"crc32", nullptr}};
    if (std::optional<uint32_t> crc = FrameCrc(frame)) {
        // Eight digits and the terminator: a CRC of 0x1a2b is written as "00001a2b".
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", *crc);
        fields["crc32"] = hex;
    }
    m_trace.Write({{"scanout", fields}}, frame.latchedAt);
}

}  // namespace sim
