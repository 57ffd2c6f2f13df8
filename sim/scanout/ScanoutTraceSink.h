// The trace's `scanout` line for every frame shown: display, surface, seq and the CRC-32 of what the
// display showed, stamped with the vblank at which the frame latched (so written a little after it).
#pragma once

#include "sim/scanout/ScanoutSink.h"
#include "sim/trace/Trace.h"

#include <optional>

namespace sim {

class ScanoutTraceSink final : public ScanoutSink {
  public:
    explicit ScanoutTraceSink(Trace& trace) : m_trace(trace) {}
    void OnScanout(const ScanoutFrame& frame) override;

  private:
    std::optional<uint32_t> FrameCrc(const ScanoutFrame& frame);

    Trace& m_trace;
    // A blanked display shows the same black at every vblank: its checksum is worked out once.
    struct BlackFrame {
        DXGI_FORMAT format;
        uint32_t width;
        uint32_t height;
        uint32_t crc;
    };
    std::optional<BlackFrame> m_black;
};

}  // namespace sim
