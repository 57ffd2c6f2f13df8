// Shared pieces of the simulated driver's unit tests: a driver over files in a fresh folder, and a
// callback that records its calls.
#pragma once

#include "sim/driver/Driver.h"
#include "support/TestSupport.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace simtest {

using nlohmann::json;

constexpr uint32_t kVendor = 0x5A3B;
constexpr uint32_t kDefaultDisplayId = 0x80061001;

// A configuration file's text, written verbatim (for malformed files).
struct ConfigText {
    std::string text;
};

// A configuration file (or the embedded default), state and trace files in one temporary folder,
// and the diagnostic lines the drivers made from them.
class DriverHarness {
  public:
    // Without `config` the driver uses its embedded default.
    explicit DriverHarness(std::optional<json> config = std::nullopt);
    explicit DriverHarness(const ConfigText& config);

    // A new driver over the same files, as the next process would see them.
    std::unique_ptr<sim::Driver> MakeDriver();
    sim::Driver& driver();

    // The trace so far, one object per line, with the scan-out lines of every frame latched so far.
    std::vector<json> TraceLines() const;
    std::vector<std::string> reports() const;

    vrdtest::TempDir dir;
    std::optional<std::string> configPath;
    std::string statePath = dir.file("state/zvapi-sim/state.json");
    std::string tracePath = dir.file("trace.jsonl");
    // Given to drivers made from now on; null: the steady clock.
    std::shared_ptr<sim::Clock> clock;

  private:
    std::shared_ptr<std::vector<std::string>> m_reports = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<sim::Driver> m_driver;
};

// Records every call of the callback whose callbackParam is this log's param().
class CallbackLog {
  public:
    struct Call {
        uint32_t displayId;
        int32_t value;
        std::thread::id thread;
    };

    static void Record(uint32_t displayId, int32_t value, uint64_t callbackParam);
    uint64_t param() { return reinterpret_cast<uintptr_t>(this); }
    void Add(uint32_t displayId, int32_t value);

    // Waits up to 10 s for at least `n` calls.
    bool WaitForCalls(size_t n);
    std::vector<Call> calls() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

EventRegistration Registration(uint32_t eventType, CallbackLog& log);
DisplayEntry Entry(uint32_t displayId);
// dmEnumDisplays with room for `capacity` (a non-zero status fails the test); the ids listed.
std::vector<uint32_t> ListedIds(sim::Driver& driver, uint32_t vendorId = kVendor, uint32_t capacity = 4);

// A display with the given id and EDID bytes (hex) and the default modes.
json DisplayWithEdid(uint32_t displayId, const std::vector<uint8_t>& edid);

}  // namespace simtest
