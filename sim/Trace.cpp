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
    // Stamped under the lock so the file's lines are in time order.
    std::lock_guard lock(m_mutex);
    nlohmann::ordered_json line;
    line["t_us"] = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start).count();
    for (const auto& item : fields.items()) {
        line[item.key()] = item.value();
    }
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fflush(m_file);
}

}  // namespace sim
