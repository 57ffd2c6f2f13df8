// What a display shows, frame by frame, for whoever watches the scan-out: the trace's checksum line,
// the panel window and the capture files. Sinks run on the driver's scan-out thread, never on the
// thread that keeps the vblanks on time.
#pragma once

#include "sim/timing/Clock.h"

#include <sw_driver.h>

#include "zvapi/ZvapiTypes.h"

#include <cstddef>
#include <cstdint>

namespace sim {

struct ScanoutFrame {
    size_t display = 0;  // index in the configuration
    ZvSurfaceHandle surface = 0;
    uint64_t seq = 0;             // the present that made it, numbered per display from 1
    Clock::time_point latchedAt;  // the vblank at which it latched
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    bool blanked = false;  // the display showed opaque black, not the surface
    // The surface's pixels as they latched; null when blanked or when they cannot be read. Valid only
    // during OnScanout.
    const SwPixels* pixels = nullptr;
};

class ScanoutSink {
  public:
    virtual ~ScanoutSink() = default;
    // Once per frame shown, in the order the frames latched. The GPU's writes to the surface wait
    // until every sink has returned: copy what is kept, and do not take long. A sink must not add or
    // remove sinks from here.
    virtual void OnScanout(const ScanoutFrame& frame) = 0;
};

}  // namespace sim
