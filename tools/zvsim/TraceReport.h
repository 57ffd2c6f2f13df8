// What a driver trace says about a run, read line by line (so a live trace can be followed): frames
// shown and dropped, frame intervals, present-to-latch latency, time in each display state, events
// and the summary's counts. The driver appends to its trace, so a file may hold several runs, each
// ending with its summary: the last one is reported.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zvsim {

struct Spread {
    size_t count = 0;
    double median = 0, p95 = 0, p99 = 0, max = 0;  // milliseconds
};
// Nearest-rank percentiles of `values` (any order); all zero when empty.
Spread SpreadOf(std::vector<double> values);
// One report line: `name` left-aligned in `width` columns, then the spread (or "none").
std::string SpreadText(const char* name, int width, const Spread& spread);
nlohmann::json SpreadJson(const Spread& spread);

// One point of a series over time: seconds since the trace began, milliseconds.
struct Sample {
    double atSeconds;
    double ms;
};

struct Report {
    uint64_t presents = 0;  // accepted
    uint64_t shown = 0;     // scan-out lines
    // From the summary when the trace has one; else the gaps in the present numbers shown so far.
    uint64_t dropped = 0;
    std::optional<uint64_t> vblanks;   // summary only
    std::optional<uint64_t> repeated;  // vblanks that showed no new frame: summary only
    Spread frameInterval;
    Spread latency;
    std::optional<double> vblankPeriodMs;        // of the last mode set
    std::map<std::string, double> stateSeconds;  // "on", "off", "blanked", "unplugged"
    std::map<std::string, uint64_t> events;      // delivered, by type
    std::optional<nlohmann::json> leaks;         // summary only
    bool complete = false;                       // the summary has been read
    std::vector<Sample> intervals, latencies;
    std::string lastCrc;
    std::string lastState;  // of the display shown last
};

class TraceReader {
  public:
    // One line of the trace. False, with the reason in `problem`, when it is not a trace line: not a
    // JSON object, nested deeper than any trace line, a time that is not a whole number of
    // microseconds, or a field the reader knows with the wrong type or out of range. Keys it does
    // not know (from a newer driver) are passed over.
    bool AddLine(const std::string& line, std::string* problem = nullptr);
    bool complete() const { return m_summary.has_value(); }
    // A line of a kind the reader knows (an operation, a scan-out, an event, a summary) was read.
    bool sawTraceLines() const { return m_known > 0; }
    // Frames shown in the last second of trace time.
    double RecentFramesPerSecond() const;
    Report Result() const;

  private:
    struct Display {
        bool acquired = false, connected = true, poweredOn = true, blanked = false;
        double since = 0;  // seconds
    };
    static std::string StateOf(const Display& display);
    // Throws std::invalid_argument for a field of the wrong type or out of range, before anything
    // is counted.
    void Add(const nlohmann::json& entry);
    void Account(Display& display, double now);

    uint64_t m_known = 0;
    double m_first = -1;  // t_us of the first line
    double m_now = 0;     // seconds
    uint64_t m_presents = 0;
    std::map<std::pair<uint64_t, uint64_t>, double> m_presentedAt;  // (surface, seq) -> microseconds
    std::map<size_t, std::pair<uint64_t, double>> m_lastShown;      // display index -> (seq, microseconds)
    std::map<uint64_t, Display> m_displays;                         // by display id
    std::map<std::string, double> m_stateSeconds;
    std::map<std::string, uint64_t> m_events;
    std::vector<double> m_shownAt;
    uint64_t m_shown = 0, m_gaps = 0;
    std::vector<Sample> m_intervals, m_latencies;
    std::optional<double> m_periodMs;
    std::string m_lastCrc, m_lastState;
    std::optional<nlohmann::json> m_summary;
};

// The report as text lines, or as one JSON object.
std::string FormatText(const Report& report);
nlohmann::ordered_json FormatJson(const Report& report);

}  // namespace zvsim
