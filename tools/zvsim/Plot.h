// The frame intervals and present-to-latch latencies of a run over time, with the vblank period
// marked, as a PNG (cairo).
#pragma once

#include "tools/zvsim/TraceReport.h"

#include <string>

namespace zvsim {

// False, with `problem` set, when the file cannot be written.
bool WritePlot(const Report& report, const std::string& path, std::string& problem);

}  // namespace zvsim
