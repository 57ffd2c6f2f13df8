// What the tool's own timing log (VRDISPTEST_TIMING) says about a run: render time on the processor
// and the GPU, the present call, present to the driver's event, frame intervals against the panel's
// period, event time-outs, late frames and time paused. The log is written anew by each run.
#pragma once

#include "zvsim/TraceReport.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zvsim {

// True for the first line of a timing log (a driver trace's lines never have "timing").
bool IsTimingLogHeader(const std::string& line);

struct TimingReport {
    uint64_t frames = 0;
    std::optional<double> periodMs;  // of the mode the test set
    std::string present;             // "event" or "queued"
    bool gpuTimed = false;
    Spread renderCpu, renderGpu, presentCall, presentToEvent, frameInterval;
    uint64_t eventTimeouts = 0;
    uint64_t presentFailures = 0;
    // Frames whose interval (event to event) or present-to-event time exceeded 1.5 periods.
    uint64_t lateIntervals = 0, latePresentToEvent = 0;
    double pausedSeconds = 0;
    double seconds = 0;     // from the log's start to its last line
    bool complete = false;  // the end line has been read
    std::vector<Sample> renderCpuSeries, renderGpuSeries, presentToEventSeries, intervalSeries;
};

class TimingLogReader {
  public:
    // One line of the log; false when it is not a JSON object (ignored).
    bool AddLine(const std::string& line);
    TimingReport Result() const;

  private:
    TimingReport m_report;
    std::vector<double> m_renderCpu, m_renderGpu, m_presentCall, m_presentToEvent, m_intervals;
    std::optional<double> m_lastEventUs;  // of the previous frame, unless a pause came between
    std::optional<double> m_pausedAtUs;
};

std::string FormatTimingText(const TimingReport& report);
nlohmann::ordered_json FormatTimingJson(const TimingReport& report);
// A log and a trace of one run: each report under its heading, then the figures both measure.
std::string FormatBothText(const TimingReport& timing, const Report& trace);

}  // namespace zvsim
