// The trace file (ZVAPI_SIM_TRACE): one JSON object per line, each stamped with the microseconds
// since the driver started, written and flushed under a lock so lines from the driver's threads
// never interleave.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace sim {

class Trace {
  public:
    using Clock = std::chrono::steady_clock;

    // An empty path turns tracing off. A file that cannot be opened leaves it off and sets error().
    Trace(const std::string& path, Clock::time_point start);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Enabled() const { return m_file != nullptr; }
    const std::string& error() const { return m_error; }

    // Writes {"t_us": ..., <fields in order>}, stamped now.
    void Write(const nlohmann::ordered_json& fields);
    // The same stamped with an earlier time `at`: a line about something that happened then.
    void Write(const nlohmann::ordered_json& fields, Clock::time_point at);

  private:
    std::mutex m_mutex;
    FILE* m_file = nullptr;
    Clock::time_point m_start;
    std::string m_error;

    void WriteLocked(const nlohmann::ordered_json& fields, Clock::time_point at);
};

}  // namespace sim
