#include "Trace.h"

#include <cerrno>
#include <cstring>

namespace sim {

Trace::Trace(const std::string& path, Clock::time_point start) : m_start(start) {
    if (path.empty()) {
        return;
    }
    // Appended to, so the runs of several processes sharing one trace stay in order.
    m_file = std::fopen(path.c_str(), "a");
    if (!m_file) {
        m_error = std::strerror(errno);
    }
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
    nlohmann::ordered_json line;
    line["t_us"] = std::chrono::duration_cast<std::chrono::microseconds>(at - m_start).count();
    for (const auto& item : fields.items()) {
        line[item.key()] = item.value();
    }
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}

}  // namespace sim
