#include "sim/trace/Trace.h"

#include "sim/trace/TraceFile.h"

namespace sim {

Trace::Trace(const std::string& path, Clock::time_point start, Report report)
    : m_path(path), m_start(start), m_report(std::move(report)) {
    if (path.empty()) {
        return;
    }
    // Appended to, so the runs of several processes sharing one trace stay in order.
    m_file = OpenRegularForAppend(path, m_error);
}

Trace::~Trace() {
    if (m_file) {
        std::fclose(m_file);
    }
}

void Trace::Write(const nlohmann::ordered_json& fields) {
    if (!m_file) {
        return;
    }
    // Stamped under the lock so the lines stamped now are in time order.
    std::lock_guard lock(m_mutex);
    WriteLocked(fields, Clock::now());
}

void Trace::Write(const nlohmann::ordered_json& fields, Clock::time_point at) {
    if (!m_file) {
        return;
    }
    std::lock_guard lock(m_mutex);
    WriteLocked(fields, at);
}

void Trace::WriteLocked(const nlohmann::ordered_json& fields, Clock::time_point at) {
    if (m_failed) {
        return;
    }
    nlohmann::ordered_json line;
    line["t_us"] = std::chrono::duration_cast<std::chrono::microseconds>(at - m_start).count();
    for (const auto& item : fields.items()) {
        line[item.key()] = item.value();
    }
    std::string text = line.dump() + "\n";
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), m_file) == text.size();
    if (std::fflush(m_file) == 0 && written) {
        return;
    }
    // Told once; a trace with a hole in it is worth nothing, so nothing more is written.
    int error = errno != 0 ? errno : EIO;
    m_failed = true;
    if (m_report) {
        m_report("zvapi-sim: " + m_path + ": cannot write trace file: " + std::strerror(error));
    }
}

}  // namespace sim
