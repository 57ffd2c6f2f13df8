/*
 * Builds simulated drivers over the harness's files, reads back what they wrote, and collects the
 * callbacks they deliver. The constructors write the configuration, if one is given, before a
 * driver can exist. MakeDriver copies the paths and the clock at the moment of the call, so a test
 * has to change those fields before its first driver() call. Callbacks find their log through the
 * integer parameter, and a mutex and a condition variable pass them to the waiting test.
 */
#include "unit/sim/SimTestSupport.h"

#include "support/EdidFixtures.h"

#include <gtest/gtest.h>

namespace simtest {

DriverHarness::DriverHarness(std::optional<json> config) {
    if (config) {
        configPath = dir.file("config.json");
        vrdtest::writeFile(*configPath, config->dump());
    }
}

DriverHarness::DriverHarness(const ConfigText& config) {
    configPath = dir.file("config.json");
    vrdtest::writeFile(*configPath, config.text);
}

std::unique_ptr<sim::Driver> DriverHarness::MakeDriver() {
    sim::DriverOptions options;
    options.configPath = configPath;
    options.statePath = statePath;
    options.tracePath = tracePath;
    options.clock = clock;
    // The lambda shares ownership of the list, so a driver handed out by MakeDriver can outlive
    // the harness and still report.
    options.report = [reports = m_reports](const std::string& line) { reports->push_back(line); };
    return std::make_unique<sim::Driver>(options);
}

sim::Driver& DriverHarness::driver() {
    if (!m_driver) {
        m_driver = MakeDriver();
    }
    return *m_driver;
}

std::vector<json> DriverHarness::TraceLines() const {
    // Only the harness's own driver is waited for, not one obtained from MakeDriver.
    if (m_driver) {
        m_driver->WaitForScanouts();  // frames latched so far have their lines
    }
    std::vector<json> lines;
    for (const std::string& line : vrdtest::readLines(tracePath)) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

std::vector<std::string> DriverHarness::reports() const {
    return *m_reports;
}

void CallbackLog::Record(uint32_t displayId, int32_t value, uint64_t callbackParam) {
    reinterpret_cast<CallbackLog*>(callbackParam)->Add(displayId, value);
}

void CallbackLog::Add(uint32_t displayId, int32_t value) {
    {
        // The inner block ends the lock before the notify, so a woken waiter does not run straight
        // into a held mutex.
        std::lock_guard lock(m_mutex);
        m_calls.push_back({displayId, value, std::this_thread::get_id()});
    }
    m_changed.notify_all();
}

bool CallbackLog::WaitForCalls(size_t n) {
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so calls that came earlier count.
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls.size() >= n; });
}

std::vector<CallbackLog::Call> CallbackLog::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

EventRegistration Registration(uint32_t eventType, CallbackLog& log) {
    EventRegistration registration{};
    registration.eventType = eventType;
    registration.callbackParam = log.param();
    registration.callback = &CallbackLog::Record;
    return registration;
}

DisplayEntry Entry(uint32_t displayId) {
    DisplayEntry entry{};
    entry.displayId = displayId;
    return entry;
}

std::vector<uint32_t> ListedIds(sim::Driver& driver, uint32_t vendorId, uint32_t capacity) {
    std::vector<DisplayEntry> entries(capacity);
    // Goes in as the room available and comes back as the number listed, which bounds the loop
    // below.
    uint32_t count = capacity;
    ZvStatus status = driver.DmEnumDisplays(vendorId, &count, entries.data(), 1);
    if (status != 0) {
        ADD_FAILURE() << "dmEnumDisplays returned " << status;
        return {};
    }
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        ids.push_back(entries[i].displayId);
    }
    return ids;
}

json DisplayWithEdid(uint32_t displayId, const std::vector<uint8_t>& edid) {
    return json{{"displayId", displayId}, {"edid", vrdtest::toHex(edid)}};
}

}  // namespace simtest
