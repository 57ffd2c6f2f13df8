// The trace file (ZVAPI_SIM_TRACE): one JSON object per line, each stamped with the microseconds
// since the driver started, written and flushed under a lock so lines from the driver's threads
// never interleave.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace sim {

class Trace {
  public:
    using Clock = std::chrono::steady_clock;

    using Report = std::function<void(const std::string& line)>;

    // An empty path turns tracing off. A file that cannot be opened, or is not a regular file (a
    // FIFO, a device), leaves it off and sets error(). The first write that fails is told to
    // `report` as one line, and tracing stops there.
    Trace(const std::string& path, Clock::time_point start, Report report = {});
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Enabled() const { return m_file != nullptr && !m_failed; }
    const std::string& error() const { return m_error; }

    // Writes {"t_us": ..., <fields in order>}, stamped now.
    void Write(const nlohmann::ordered_json& fields);
    // The same stamped with an earlier time `at`: a line about something that happened then.
    void Write(const nlohmann::ordered_json& fields, Clock::time_point at);

  private:
    std::mutex m_mutex;
    FILE* m_file = nullptr;
    std::string m_path;
    Clock::time_point m_start;
    Report m_report;
    std::string m_error;
    std::atomic<bool> m_failed{false};  // a write failed: nothing more is written

    void WriteLocked(const nlohmann::ordered_json& fields, Clock::time_point at);
};

}  // namespace sim
