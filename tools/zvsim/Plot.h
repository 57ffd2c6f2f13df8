// The frame intervals and present-to-latch latencies of a run over time, with the vblank period
// marked, as a PNG (cairo).
#pragma once

#include "zvsim/TraceReport.h"

#include <optional>
#include <string>
#include <vector>

namespace zvsim {

// False, with `problem` set, when the file cannot be written.
bool WritePlot(const Report& report, const std::string& path, std::string& problem);

// Any series over time, each with its legend, and the vblank period when known.
struct PlotSeries {
    const std::vector<Sample>* samples;
    const char* legend;
    int r, g, b;  // 8-bit colour
};
bool WriteSeriesPlot(const std::vector<PlotSeries>& series, std::optional<double> vblankPeriodMs,
                     const std::string& path, std::string& problem);

}  // namespace zvsim
