#include "tools/zvsim/TraceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zvsim {

using nlohmann::json;

Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    auto rank = [&](double p) { return values[size_t(std::max(1.0, std::ceil(p * values.size()))) - 1]; };
    spread.count = values.size();
    spread.median = rank(0.5);
    spread.p95 = rank(0.95);
    spread.p99 = rank(0.99);
    spread.max = values.back();
    return spread;
}

bool TraceReader::AddLine(const std::string& line) {
    json entry = json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object())
        return false;
    Add(entry);
    return true;
}

std::string TraceReader::StateOf(const Display& display) {
    if (!display.connected)
        return "unplugged";
    if (!display.poweredOn)
        return "off";
    if (display.blanked)
        return "blanked";
    return "on";
}

void TraceReader::Account(Display& display, double now) {
    if (display.acquired && now > display.since) {
        m_stateSeconds[StateOf(display)] += now - display.since;
    }
    display.since = now;
}

void TraceReader::Add(const json& entry) {
    if (m_summary) {
        // The driver appends: a line after a summary starts the next run, which is the one reported.
        *this = TraceReader();
    }
    const double tUs = entry.value("t_us", 0.0);
    if (m_first < 0)
        m_first = tUs;
    const double us = tUs - m_first;  // whole microseconds: differences stay exact
    const double at = us / 1e6;
    // Scan-out lines carry the (earlier) time of their vblank; the clock only moves forward.
    m_now = std::max(m_now, at);

    if (const auto op = entry.find("op"); op != entry.end() && op->is_string()) {
        const bool ok = entry.value("status", -1) == 0;
        const uint64_t id = entry.value("displayId", uint64_t(0));
        if (*op == "dmPresentSurface" && entry.contains("seq")) {
            ++m_presents;
            m_presentedAt[{entry.value("surface", uint64_t(0)), entry.value("seq", uint64_t(0))}] = us;
        } else if (*op == "dmSetMode" && ok && entry.value("refreshRate1", 0u) != 0) {
            const double denominator = std::max(1u, entry.value("refreshRate2", 1u));
            m_periodMs = 1000.0 * denominator / entry.value("refreshRate1", 1u);
        } else if (*op == "dmAcquireDisplay" && ok) {
            Display& display = m_displays[id];
            Account(display, at);
            display.acquired = true;
        } else if (*op == "dmReleaseDisplay" && ok) {
            Display& display = m_displays[id];
            Account(display, at);
            display.acquired = false;
        } else if (*op == "dmSetDisplayState" && ok) {
            Display& display = m_displays[id];
            Account(display, at);
            switch (entry.value("state", -1)) {
                case 0:
                    display.poweredOn = true;
                    break;
                case 1:
                    display.poweredOn = false;
                    break;
                case 2:
                    display.blanked = false;
                    break;
                case 3:
                    display.blanked = true;
                    break;
                default:
                    break;
            }
        }
        return;
    }
    if (const auto scanout = entry.find("scanout"); scanout != entry.end()) {
        ++m_shown;
        m_shownAt.push_back(at);
        const size_t display = scanout->value("display", size_t(0));
        const uint64_t seq = scanout->value("seq", uint64_t(0));
        if (auto last = m_lastShown.find(display); last != m_lastShown.end()) {
            if (seq > last->second.first + 1)
                m_gaps += seq - last->second.first - 1;
            m_intervals.push_back({at, (us - last->second.second) / 1000.0});
        }
        m_lastShown[display] = {seq, us};
        if (auto presented = m_presentedAt.find({scanout->value("surface", uint64_t(0)), seq});
            presented != m_presentedAt.end()) {
            m_latencies.push_back({at, (us - presented->second) / 1000.0});
            m_presentedAt.erase(presented);
        }
        const json& crc = (*scanout)["crc32"];
        m_lastCrc = crc.is_string() ? crc.get<std::string>() : "none";
        return;
    }
    if (const auto event = entry.find("event"); event != entry.end()) {
        const std::string type = event->value("type", "");
        ++m_events[type];
        if (type == "unplug" || type == "plug") {
            Display& display = m_displays[event->value("displayId", uint64_t(0))];
            Account(display, at);
            display.connected = type == "plug";
        }
        return;
    }
    if (const auto summary = entry.find("summary"); summary != entry.end()) {
        for (auto& [id, display] : m_displays) Account(display, at);
        m_summary = *summary;
    }
}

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
        if (!m_summary && display.acquired)
            report.stateSeconds[StateOf(display)] += m_now - display.since;
        if (display.acquired)
            report.lastState = StateOf(display);
    }
    report.events = m_events;
    report.lastCrc = m_lastCrc;
    if (m_summary) {
        report.complete = true;
        report.presents = m_summary->value("presents", report.presents);
        report.dropped = m_summary->value("dropped", report.dropped);
        report.vblanks = m_summary->value("vblanks", uint64_t(0));
        const uint64_t shown = m_summary->value("shown", report.shown);
        report.repeated = *report.vblanks > shown ? *report.vblanks - shown : 0;
        if (m_summary->contains("leaks"))
            report.leaks = (*m_summary)["leaks"];
    }
    return report;
}

namespace {

std::string SpreadText(const char* name, const Spread& spread) {
    char line[200];
    if (!spread.count) {
        std::snprintf(line, sizeof line, "%-15s none\n", name);
    } else {
        std::snprintf(line, sizeof line, "%-15s median %.2f ms, p95 %.2f, p99 %.2f, max %.2f (%zu)\n", name,
                      spread.median, spread.p95, spread.p99, spread.max, spread.count);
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

}  // namespace

std::string FormatText(const Report& report) {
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
    text += SpreadText("frame interval", report.frameInterval);
    text += SpreadText("latency", report.latency);
    if (report.vblankPeriodMs) {
        std::snprintf(line, sizeof line, "vblank period   %.3f ms\n", *report.vblankPeriodMs);
        text += line;
    }
    text += "display state  ";
    for (const char* state : {"on", "off", "blanked", "unplugged"}) {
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
    out["vblanks"] = report.vblanks ? json(*report.vblanks) : json(nullptr);
    out["shown"] = report.shown;
    out["repeated"] = report.repeated ? json(*report.repeated) : json(nullptr);
    out["dropped"] = report.dropped;
    out["presents"] = report.presents;
    out["frameIntervalMs"] = SpreadJson(report.frameInterval);
    out["latencyMs"] = SpreadJson(report.latency);
    out["vblankPeriodMs"] = report.vblankPeriodMs ? json(*report.vblankPeriodMs) : json(nullptr);
    nlohmann::ordered_json states;
    for (const char* state : {"on", "off", "blanked", "unplugged"}) {
        auto found = report.stateSeconds.find(state);
        states[state] = found == report.stateSeconds.end() ? 0.0 : found->second;
    }
    out["stateSeconds"] = states;
    out["events"] = report.events;
    out["leaks"] = report.leaks ? *report.leaks : json(nullptr);
    return out;
}

}  // namespace zvsim
