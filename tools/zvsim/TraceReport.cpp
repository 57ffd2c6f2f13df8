/*
 * Builds a run's figures from trace lines and formats them as text or JSON. AddLine screens a line
 * for depth, syntax and a time, then Add checks the known fields and handles the line by kind.
 * Operations and events change per-display flags, with Account booking the elapsed time before
 * each change, while scan-outs are matched with earlier presents to give latencies. Result derives
 * a fresh Report from the counters without changing them, so it can be called in mid-run.
 */
#include "zvsim/TraceReport.h"

#include "sim/config/DisplayStates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace zvsim {

using nlohmann::json;

Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    // The rank p * n is rounded up and counted from 1, so each result is a measured value, not an
    // average: of 10 values the median is the 5th smallest (index 4), while p95 (9.5) and p99
    // (9.9) both give the 10th.
    auto rank = [&](double p) { return values[size_t(std::max(1.0, std::ceil(p * values.size()))) - 1]; };
    spread.count = values.size();
    spread.median = rank(0.5);
    spread.p95 = rank(0.95);
    spread.p99 = rank(0.99);
    spread.max = values.back();
    return spread;
}

namespace {

// Deeper than any line the driver writes (three levels); checked before parsing so nothing recurses
// through a hostile line.
constexpr int kMaxDepth = 16;

// Counts open brackets without parsing. Those inside strings are skipped, and an escaped quote
// does not end a string, so text cannot add to the depth. Sixteen levels pass, the seventeenth is
// refused; unbalanced input is left for the parser to reject.
bool NestedTooDeep(const std::string& line) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : line) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

[[noreturn]] void Bad(const char* key, const char* what) {
    throw std::invalid_argument(std::string("\"") + key + "\" is not " + what);
}

// The fields the reader knows: absent gives the fallback; present with another type or out of range
// is an error, never a value made up from it.
uint64_t Unsigned(const json& object, const char* key, uint64_t fallback = 0) {
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    // The parser stores a plain non-negative integer as unsigned, so -1, 1.5 and 2.0 fail here, as
    // does an integer past 64 bits, which it stores as floating point.
    if (!found->is_number_unsigned())
        Bad(key, "a whole number from 0 to 2^64 - 1");
    return found->get<uint64_t>();
}

int64_t Signed32(const json& object, const char* key, int64_t fallback) {
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    // The parser keeps negative and non-negative integers as different types. Each is compared in
    // its own, since an unsigned value above the signed 64-bit range would turn negative in
    // get<int64_t> and slip under the upper limit.
    if (!found->is_number_integer() || (found->is_number_unsigned() && found->get<uint64_t>() > INT32_MAX) ||
        (!found->is_number_unsigned() && found->get<int64_t>() < INT32_MIN))
        Bad(key, "a 32-bit whole number");
    return found->get<int64_t>();
}

const json& Object(const json& object, const char* key) {
    // The key must exist: for a missing one at() throws nlohmann's own exception, which AddLine's
    // handler for std::invalid_argument does not catch. Callers test contains first.
    const json& value = object.at(key);
    if (!value.is_object())
        Bad(key, "an object");
    return value;
}

std::string Text(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end())
        return "";
    if (!found->is_string())
        Bad(key, "a string");
    return found->get<std::string>();
}

// Every field the reader takes from a line, checked before anything is counted: a line refused
// leaves the reader as it was.
void CheckFields(const json& entry) {
    // The branches stand in the same order as in Add, so a line with several of these keys is
    // checked as the kind it will be counted as. A field newly read there needs its check here
    // too, or it could throw after counters have changed.
    if (const auto op = entry.find("op"); op != entry.end()) {
        if (!op->is_string())
            Bad("op", "a string");
        Signed32(entry, "status", -1);
        Signed32(entry, "state", -1);
        for (const char* key : {"displayId", "surface", "seq", "refreshRate1", "refreshRate2"})
            Unsigned(entry, key);
    } else if (entry.contains("scanout")) {
        const json& scanout = Object(entry, "scanout");
        for (const char* key : {"display", "surface", "seq"}) Unsigned(scanout, key);
        const auto crc = scanout.find("crc32");
        if (crc != scanout.end() && !crc->is_string() && !crc->is_null())
            Bad("crc32", "a string or null");
    } else if (entry.contains("event")) {
        const json& event = Object(entry, "event");
        Text(event, "type");
        Unsigned(event, "displayId");
    } else if (entry.contains("summary")) {
        const json& summary = Object(entry, "summary");
        for (const char* key : {"presents", "shown", "dropped", "vblanks"}) Unsigned(summary, key);
    }
}

}  // namespace

bool TraceReader::AddLine(const std::string& line, std::string* problem) {
    auto refuse = [&](const std::string& why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (NestedTooDeep(line))
        return refuse("nested deeper than " + std::to_string(kMaxDepth) + " levels");
    json entry = json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object())
        return refuse("not a JSON object");
    if (!entry.contains("t_us"))
        return refuse("no \"t_us\" time");
    try {
        Add(entry);
    } catch (const std::invalid_argument& error) {
        return refuse(error.what());
    }
    return true;
}

std::string TraceReader::StateOf(const Display& display) {
    return sim::ShownStateName(sim::ShownStateOf(display.connected, display.poweredOn, display.blanked));
}

// Call this before changing a flag of the display: the time since the last call is credited to the
// state the flags still describe. While the display is not acquired only `since` moves, so that
// time is counted nowhere.
void TraceReader::Account(Display& display, double now) {
    if (display.acquired && now > display.since) {
        m_stateSeconds[StateOf(display)] += now - display.since;
    }
    display.since = now;
}

void TraceReader::Add(const json& entry) {
    const double tUs = double(Unsigned(entry, "t_us"));
    // Must come before the reset below: a bad line after a summary would otherwise wipe the
    // finished run.
    CheckFields(entry);
    const auto op = entry.find("op");
    const bool isOp = op != entry.end();
    const bool known =
        isOp || entry.contains("scanout") || entry.contains("event") || entry.contains("summary");
    // Returning ahead of the reset also keeps such a line from discarding a finished run or
    // setting the run's zero time.
    if (!known)
        return;  // a kind of line from a newer driver
    if (m_summary) {
        // The driver appends: a line after a summary starts the next run, which is the one reported.
        *this = TraceReader();
    }
    ++m_known;
    if (m_first < 0)
        m_first = tUs;
    const double us = tUs - m_first;  // whole microseconds: differences stay exact
    const double at = us / 1e6;
    // Scan-out lines carry the (earlier) time of their vblank; the clock only moves forward.
    m_now = std::max(m_now, at);

    if (isOp) {
        const bool ok = Signed32(entry, "status", -1) == 0;
        const uint64_t id = Unsigned(entry, "displayId");
        if (*op == "dmPresentSurface" && entry.contains("seq")) {
            const uint64_t surface = Unsigned(entry, "surface"), seq = Unsigned(entry, "seq");
            ++m_presents;
            // Kept until a scan-out with the same surface and seq arrives. The line's status plays
            // no part in counting a present.
            m_presentedAt[{surface, seq}] = us;
        } else if (*op == "dmSetMode" && ok && Unsigned(entry, "refreshRate1") != 0) {
            // The rate is a fraction: 60000 over 1001 gives 1000 * 1001 / 60000 = 16.683 ms. A
            // second part that is absent or 0 counts as 1.
            const uint64_t numerator = Unsigned(entry, "refreshRate1");
            const uint64_t denominator = std::max<uint64_t>(1, Unsigned(entry, "refreshRate2", 1));
            m_periodMs = 1000.0 * double(denominator) / double(numerator);
        } else if (*op == "dmAcquireDisplay" && ok) {
            Display& display = m_displays[id];
            Account(display, at);
            display.acquired = true;
        } else if (*op == "dmReleaseDisplay" && ok) {
            Display& display = m_displays[id];
            Account(display, at);
            display.acquired = false;
        } else if (*op == "dmSetDisplayState" && ok) {
            const int64_t state = Signed32(entry, "state", -1);
            Display& display = m_displays[id];
            Account(display, at);
            if (state >= 0)
                sim::ApplyDisplayState(uint32_t(state), display.poweredOn, display.blanked);
        }
        return;
    }
    if (entry.contains("scanout")) {
        const json& scanout = Object(entry, "scanout");
        const uint64_t display = Unsigned(scanout, "display");
        const uint64_t seq = Unsigned(scanout, "seq");
        const uint64_t surface = Unsigned(scanout, "surface");
        const auto crc = scanout.find("crc32");
        ++m_shown;
        m_shownAt.push_back(at);
        if (auto last = m_lastShown.find(display); last != m_lastShown.end()) {
            // Numbers skipped on one display count as dropped: 7 followed by 10 adds 2, for 8 and
            // 9. A repeated or lower number adds nothing. A display's first scan-out has no
            // predecessor, so it yields neither gap nor interval.
            if (seq > last->second.first + 1)
                m_gaps += seq - last->second.first - 1;
            m_intervals.push_back({at, (us - last->second.second) / 1000.0});
        }
        m_lastShown[display] = {seq, us};
        if (auto presented = m_presentedAt.find({surface, seq}); presented != m_presentedAt.end()) {
            m_latencies.push_back({at, (us - presented->second) / 1000.0});
            // Erased so that a further scan-out of the same pair adds no second latency.
            m_presentedAt.erase(presented);
        }
        m_lastCrc = crc != scanout.end() && crc->is_string() ? crc->get<std::string>() : "none";
        return;
    }
    if (entry.contains("event")) {
        const json& event = Object(entry, "event");
        const std::string type = Text(event, "type");
        const uint64_t id = Unsigned(event, "displayId");
        ++m_events[type];
        if (type == "unplug" || type == "plug") {
            Display& display = m_displays[id];
            Account(display, at);
            display.connected = type == "plug";
        }
        return;
    }
    const json& summary = Object(entry, "summary");
    // Settles every display up to the summary's time. Result relies on this and adds no running
    // time once a summary is held.
    for (auto& [id, display] : m_displays) Account(display, at);
    m_summary = summary;
}

// The window ends at the newest trace time, not at the wall clock, so the figure stands still when
// no lines arrive. Being one second long, its count is already the rate.
double TraceReader::RecentFramesPerSecond() const {
    return double(
        std::count_if(m_shownAt.begin(), m_shownAt.end(), [&](double at) { return at > m_now - 1.0; }));
}

Report TraceReader::Result() const {
    Report report;
    report.presents = m_presents;
    report.shown = m_shown;
    report.dropped = m_gaps;
    report.intervals = m_intervals;
    report.latencies = m_latencies;
    std::vector<double> values;
    for (const Sample& s : m_intervals) values.push_back(s.ms);
    report.frameInterval = SpreadOf(values);
    values.clear();
    for (const Sample& s : m_latencies) values.push_back(s.ms);
    report.latency = SpreadOf(values);
    report.vblankPeriodMs = m_periodMs;
    report.stateSeconds = m_stateSeconds;
    // Time so far in the state each acquired display is in now.
    for (const auto& [id, display] : m_displays) {
        // Added to the report's copy only, so repeated calls during a live run do not count the
        // same time twice.
        if (!m_summary && display.acquired)
            report.stateSeconds[StateOf(display)] += m_now - display.since;
        if (display.acquired)
            report.lastState = StateOf(display);
    }
    report.events = m_events;
    report.lastCrc = m_lastCrc;
    if (m_summary) {
        report.complete = true;
        // The summary's numbers win where it has them, and the reader's own counts stand in for
        // absent ones. CheckFields has already checked their types, so value() does not throw on
        // them.
        report.presents = m_summary->value("presents", report.presents);
        report.dropped = m_summary->value("dropped", report.dropped);
        report.vblanks = m_summary->value("vblanks", uint64_t(0));
        const uint64_t shown = m_summary->value("shown", report.shown);
        // With 600 vblanks and 590 shown, 10 were repeats. The comparison keeps a larger shown
        // count from wrapping round to a huge unsigned number.
        report.repeated = *report.vblanks > shown ? *report.vblanks - shown : 0;
        if (m_summary->contains("leaks"))
            report.leaks = (*m_summary)["leaks"];
    }
    return report;
}

std::string SpreadText(const char* name, int width, const Spread& spread) {
    char line[200];
    // An empty spread holds only zeros, so it prints as none rather than as a measured 0.00 ms.
    if (!spread.count) {
        std::snprintf(line, sizeof line, "%-*s none\n", width, name);
    } else {
        std::snprintf(line, sizeof line, "%-*s median %.2f ms, p95 %.2f, p99 %.2f, max %.2f (%zu)\n", width,
                      name, spread.median, spread.p95, spread.p99, spread.max, spread.count);
    }
    return line;
}

json SpreadJson(const Spread& spread) {
    return {{"count", spread.count},
            {"median", spread.median},
            {"p95", spread.p95},
            {"p99", spread.p99},
            {"max", spread.max}};
}

std::string FormatText(const Report& report) {
    // SpreadText adds one space after these 15 columns, which lines its values up with the
    // hand-padded 16-character labels below.
    constexpr int kLabelWidth = 15;
    std::string text;
    char line[200];
    auto optional = [](const std::optional<uint64_t>& value) {
        return value ? std::to_string(*value) : std::string("unknown (no summary)");
    };
    text += "vblanks         " + optional(report.vblanks) + "\n";
    text += "frames shown    " + std::to_string(report.shown) + "\n";
    text += "repeated        " + optional(report.repeated) + "\n";
    text += "dropped         " + std::to_string(report.dropped) + "\n";
    text += "presents        " + std::to_string(report.presents) + "\n";
    text += SpreadText("frame interval", kLabelWidth, report.frameInterval);
    text += SpreadText("latency", kLabelWidth, report.latency);
    if (report.vblankPeriodMs) {
        std::snprintf(line, sizeof line, "vblank period   %.3f ms\n", *report.vblankPeriodMs);
        text += line;
    }
    text += "display state  ";
    for (const char* state : sim::kShownStateNames) {
        auto found = report.stateSeconds.find(state);
        std::snprintf(line, sizeof line, " %s %.2f s", state,
                      found == report.stateSeconds.end() ? 0.0 : found->second);
        text += line;
    }
    text += "\nevents         ";
    if (report.events.empty())
        text += " none";
    for (const auto& [type, count] : report.events) text += " " + type + " " + std::to_string(count);
    text += "\nleaks           " +
            (report.leaks ? report.leaks->dump() : std::string("unknown (no summary)")) + "\n";
    return text;
}

nlohmann::ordered_json FormatJson(const Report& report) {
    nlohmann::ordered_json out;
    out["complete"] = report.complete;
    // Figures that only a summary supplies are null without one, which keeps unknown apart from a
    // real 0.
    out["vblanks"] = report.vblanks ? json(*report.vblanks) : json(nullptr);
    out["shown"] = report.shown;
    out["repeated"] = report.repeated ? json(*report.repeated) : json(nullptr);
    out["dropped"] = report.dropped;
    out["presents"] = report.presents;
    out["frameIntervalMs"] = SpreadJson(report.frameInterval);
    out["latencyMs"] = SpreadJson(report.latency);
    out["vblankPeriodMs"] = report.vblankPeriodMs ? json(*report.vblankPeriodMs) : json(nullptr);
    nlohmann::ordered_json states;
    for (const char* state : sim::kShownStateNames) {
        auto found = report.stateSeconds.find(state);
        states[state] = found == report.stateSeconds.end() ? 0.0 : found->second;
    }
    out["stateSeconds"] = states;
    out["events"] = report.events;
    out["leaks"] = report.leaks ? *report.leaks : json(nullptr);
    return out;
}

}  // namespace zvsim
