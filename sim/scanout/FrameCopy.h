// A frame shown, copied out of its surface: the panel window and the capture writer convert and show
// or write it on threads of their own, so the scan-out holds the surface only for one copy of its
// rows. The room is kept between frames, so copying the next frame into it allocates nothing.
#pragma once

#include "sim/scanout/ScanoutSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class FrameCopy {
  public:
    FrameCopy() = default;
    FrameCopy(FrameCopy&&) = default;
    FrameCopy& operator=(FrameCopy&&) = default;

    // The frame's pixels, rows without padding; false (and nothing kept) when they could not be read
    // or the format is not one a surface can have. A blanked frame keeps only its size and format.
    bool CopyFrom(const ScanoutFrame& frame);
    // The copy as the frame it was taken from; its pixels point into this copy and stay valid while
    // the copy is neither changed nor destroyed.
    ScanoutFrame Frame() const;
    // The bytes CopyFrom keeps of the frame: 0 for a blanked frame or pixels it cannot copy.
    static size_t BytesOf(const ScanoutFrame& frame);
    // The pixels' bytes kept (none for a blanked frame).
    size_t Bytes() const { return m_hasPixels ? m_bytes.size() : 0; }

  private:
    ScanoutFrame m_frame;  // without pixels
    bool m_hasPixels = false;
    SwPixels m_pixels{};  // the rows in m_bytes
    std::vector<uint8_t> m_bytes;
};

}  // namespace sim
