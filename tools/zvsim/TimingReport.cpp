/*
 * Turns the lines of a timing log into figures and prints them as text or JSON, alone or beside a
 * driver trace. The reader takes the lines one at a time in file order: counters and series go
 * straight into its report, while raw durations are kept aside until Result works out their
 * spreads. The header has to come before the frames, because lateness is judged against the period
 * as each frame is read. Two pieces of state link lines together: the start of an open pause, and
 * the last event from which an interval may be measured.
 */
#include "zvsim/TimingReport.h"

#include <algorithm>
#include <cstdio>

namespace zvsim {

using nlohmann::json;

bool IsTimingLogHeader(const std::string& line) {
    // Parsing without exceptions yields a discarded value for malformed text, and that is not an
    // object, so any string may be passed in.
    const json entry = json::parse(line, nullptr, false);
    return entry.is_object() && entry.contains("timing");
}

namespace {

// A field in microseconds, when present and a number.
std::optional<double> Us(const json& entry, const char* key) {
    // A field of another type, null included, is treated like a missing one.
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

}  // namespace

// False only for a line that is not a JSON object; the report is then unchanged. An object of an
// unknown kind is accepted, and its "t_us" still extends the run.
bool TimingLogReader::AddLine(const std::string& line) {
    const json entry = json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object())
        return false;
    TimingReport& r = m_report;
    if (auto t = Us(entry, "t_us"))
        r.seconds = std::max(r.seconds, *t / 1e6);
    if (entry.contains("timing")) {
        // A period of 0 or less is ignored, which leaves the period unknown and the late counts at
        // 0.
        if (auto period = Us(entry, "period_us"); period && *period > 0)
            r.periodMs = *period / 1000.0;
        r.present = entry.value("present", "");
        r.gpuTimed = entry.value("gpu_timed", false);
        return true;
    }
    if (auto pause = Us(entry, "pause_us")) {
        r.seconds = std::max(r.seconds, *pause / 1e6);
        m_pausedAtUs = *pause;
        m_lastEventUs.reset();  // the first interval after a resume spans the pause
        return true;
    }
    // A resume with no pause before it adds no paused time.
    if (auto resume = Us(entry, "resume_us")) {
        r.seconds = std::max(r.seconds, *resume / 1e6);
        if (m_pausedAtUs)
            r.pausedSeconds += (*resume - *m_pausedAtUs) / 1e6;
        m_pausedAtUs.reset();
        return true;
    }
    // A run may end while paused. The pause is closed here and cleared, so Result does not add it
    // a second time.
    if (auto end = Us(entry, "end_us")) {
        r.seconds = std::max(r.seconds, *end / 1e6);
        if (m_pausedAtUs)
            r.pausedSeconds += (*end - *m_pausedAtUs) / 1e6;
        m_pausedAtUs.reset();
        r.complete = true;
        return true;
    }
    if (!entry.contains("frame"))
        return true;

    ++r.frames;
    const auto renderStart = Us(entry, "render_start_us"), renderEnd = Us(entry, "render_end_us");
    const auto presentStart = Us(entry, "present_start_us"), presentEnd = Us(entry, "present_end_us");
    const auto event = Us(entry, "event_us");
    const auto gpu = Us(entry, "gpu_us");
    // The frame's place on the time axis: its event, else the end of its present call, else 0.
    const double at = event.value_or(presentEnd.value_or(0)) / 1e6;
    r.seconds = std::max(r.seconds, at);
    // 0 stands for an unknown period and turns both late checks off. With a period of 11.11 ms the
    // limit is 16.67, so an interval of 22.2 ms is late and one of 11.1 is not.
    const double overMs = r.periodMs ? 1.5 * *r.periodMs : 0;
    if (renderStart && renderEnd) {
        m_renderCpu.push_back((*renderEnd - *renderStart) / 1000.0);
        r.renderCpuSeries.push_back({at, m_renderCpu.back()});
    }
    if (gpu) {
        m_renderGpu.push_back(*gpu / 1000.0);
        r.renderGpuSeries.push_back({at, m_renderGpu.back()});
    }
    if (presentStart && presentEnd)
        m_presentCall.push_back((*presentEnd - *presentStart) / 1000.0);
    // Missing fields count as no time-out and, below, as a successful present. A failed present is
    // still a frame and keeps its timings.
    const bool timedOut = entry.value("event_timeout", false);
    r.eventTimeouts += timedOut ? 1 : 0;
    if (entry.value("present_status", 0) != 0)
        ++r.presentFailures;
    // A timed-out wait ended without the event: it gives no interval.
    if (event && !timedOut) {
        if (presentEnd) {
            m_presentToEvent.push_back((*event - *presentEnd) / 1000.0);
            r.presentToEventSeries.push_back({at, m_presentToEvent.back()});
            r.latePresentToEvent += overMs > 0 && m_presentToEvent.back() > overMs ? 1 : 0;
        }
        // Empty for the first frame and after a pause, a time-out or a frame without an event.
        // Five frames with a pause after the third and a time-out in the fifth therefore give two
        // intervals: 1 to 2 and 2 to 3.
        if (m_lastEventUs) {
            m_intervals.push_back((*event - *m_lastEventUs) / 1000.0);
            r.intervalSeries.push_back({at, m_intervals.back()});
            r.lateIntervals += overMs > 0 && m_intervals.back() > overMs ? 1 : 0;
        }
        m_lastEventUs = *event;
    } else {
        // Breaks the chain, or the next interval would span two frames and look late.
        m_lastEventUs.reset();
    }
    return true;
}

TimingReport TimingLogReader::Result() const {
    // Works on a copy, so it can be called between lines. A pause still open is added to the copy
    // alone; adding it to m_report would count it again when the resume arrives.
    TimingReport report = m_report;
    report.renderCpu = SpreadOf(m_renderCpu);
    report.renderGpu = SpreadOf(m_renderGpu);
    report.presentCall = SpreadOf(m_presentCall);
    report.presentToEvent = SpreadOf(m_presentToEvent);
    report.frameInterval = SpreadOf(m_intervals);
    // Still paused at the last line read.
    if (m_pausedAtUs)
        report.pausedSeconds += std::max(0.0, report.seconds - *m_pausedAtUs / 1e6);
    return report;
}

namespace {

// The text report's label column.
constexpr int kLabelWidth = 17;

std::string SpreadLine(const char* name, const Spread& spread) {
    return SpreadText(name, kLabelWidth, spread);
}

}  // namespace

std::string FormatTimingText(const TimingReport& report) {
    std::string text;
    char line[200];
    // The labels written out here are padded by hand to 18 characters, so they need changing along
    // with kLabelWidth.
    text += "frames            " + std::to_string(report.frames) + "\n";
    text += SpreadLine("render (CPU)", report.renderCpu);
    // Samples count as measured even without the header's flag, which is lost when the first line
    // is missing.
    text += report.gpuTimed || report.renderGpu.count ? SpreadLine("render (GPU)", report.renderGpu)
                                                      : "render (GPU)      not measured\n";
    text += SpreadLine("present call", report.presentCall);
    text += SpreadLine("present to event", report.presentToEvent);
    text += SpreadLine("frame interval", report.frameInterval);
    if (report.periodMs) {
        std::snprintf(line, sizeof line, "vblank period     %.3f ms\n", *report.periodMs);
        text += line;
        text += "over 1.5 periods  " + std::to_string(report.lateIntervals) + " frame intervals, " +
                std::to_string(report.latePresentToEvent) + " present to event\n";
    } else {
        text += "vblank period     unknown (no first line)\n";
    }
    text += "event time-outs   " + std::to_string(report.eventTimeouts) + "\n";
    text += "present failures  " + std::to_string(report.presentFailures) + "\n";
    // A log cut off in a pause at 0.0446 s reads "0.00 s of 0.04 s (no end line)".
    std::snprintf(line, sizeof line, "time paused       %.2f s of %.2f s%s\n", report.pausedSeconds,
                  report.seconds, report.complete ? "" : " (no end line)");
    text += line;
    return text;
}

nlohmann::ordered_json FormatTimingJson(const TimingReport& report) {
    nlohmann::ordered_json out;
    out["complete"] = report.complete;
    out["frames"] = report.frames;
    out["present"] = report.present;
    out["renderCpuMs"] = SpreadJson(report.renderCpu);
    // Null means that GPU time was not measured, as opposed to a spread with a count of 0.
    out["renderGpuMs"] =
        report.gpuTimed || report.renderGpu.count ? SpreadJson(report.renderGpu) : json(nullptr);
    out["presentCallMs"] = SpreadJson(report.presentCall);
    out["presentToEventMs"] = SpreadJson(report.presentToEvent);
    out["frameIntervalMs"] = SpreadJson(report.frameInterval);
    out["vblankPeriodMs"] = report.periodMs ? json(*report.periodMs) : json(nullptr);
    // Both counts are also 0 when the period is unknown, so read them together with
    // vblankPeriodMs.
    out["intervalsOver1_5Periods"] = report.lateIntervals;
    out["presentToEventOver1_5Periods"] = report.latePresentToEvent;
    out["eventTimeouts"] = report.eventTimeouts;
    out["presentFailures"] = report.presentFailures;
    out["pausedSeconds"] = report.pausedSeconds;
    out["seconds"] = report.seconds;
    return out;
}

// The timing log counts each frame, failed presents included, while the trace leaves refused
// presents out, so the two totals can differ.
std::string FormatBothText(const TimingReport& timing, const Report& trace) {
    std::string text = "timing log\n" + FormatTimingText(timing) + "\ndriver trace\n" + FormatText(trace);
    char line[200];
    text += "\nboth               timing log   driver trace\n";
    std::snprintf(line, sizeof line, "presents           %10llu   %12llu\n",
                  static_cast<unsigned long long>(timing.frames),
                  static_cast<unsigned long long>(trace.presents));
    text += line;
    // "%7.2f ms" and "%9.2f ms" are as wide as the 10 and 12 digits above, which keeps the columns
    // in line.
    std::snprintf(line, sizeof line, "interval median    %7.2f ms   %9.2f ms\n", timing.frameInterval.median,
                  trace.frameInterval.median);
    text += line;
    std::snprintf(line, sizeof line, "interval p99       %7.2f ms   %9.2f ms\n", timing.frameInterval.p99,
                  trace.frameInterval.p99);
    text += line;
    return text;
}

}  // namespace zvsim
