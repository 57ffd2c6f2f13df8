// The fault sweep: every operation of each command's normal run is failed, one call at a time, with
// the statuses that reach distinct paths in the tool, and every run must end by itself without a
// crash, a hang or a sanitizer report, with a trace that ends in its summary and leaks only where a
// refused give-back keeps a resource. The operations are taken from a clean run's trace, so a new
// operation in a command's run is swept without touching this file. Cells run in parallel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "e2e/PresentRunSupport.h"
#include "support/SimConfig.h"
#include "support/TestSupport.h"

using namespace vrdtest;
using namespace scenetest;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 40;
constexpr int kCellTimeoutMs = 30000;
constexpr int kFramesBeforeKeys = 3;

struct Command {
    const char* name;
    std::vector<std::string> args;
    bool directModeOn;
    std::string keys;  // typed once frames are shown (or the run has ended, or a short wait passed)
};

void PrintTo(const Command& c, std::ostream* os) {
    *os << c.name;
}

struct Cell {
    std::string op;
    int32_t status;
    int call;
    std::string describe() const {
        return op + " status " + std::to_string(status) + " call " + std::to_string(call);
    }
};

struct CellRun {
    ProcessResult result;
    bool ended = false;
    std::vector<json> trace;
    std::string debugLog;
};

// True once the display has shown kFramesBeforeKeys frames or the driver has written its summary.
bool readyForKeys(const std::string& line) {
    if (line.find("\"summary\"") != std::string::npos)
        return true;
    if (line.find("\"scanout\"") == std::string::npos)
        return false;
    return json::parse(line)["scanout"].value("seq", 0) >= kFramesBeforeKeys;
}

CellRun runCommand(const Command& command, const json& faults) {
    SimFiles sim;
    json config = sceneConfig(kWidth, kHeight, command.directModeOn);
    config["faults"] = faults;
    sim.setConfig(config.dump());
    CellRun run;
    {
        InteractiveProcess tool(toolPath(), command.args, sim.env());
        if (!command.keys.empty())
            waitForLine(sim.trace, readyForKeys, 2000);
        tool.send(command.keys);
        run.ended = tool.finishWithin(kCellTimeoutMs, run.result);
    }
    run.trace = traceEntries(sim);
    run.debugLog = readFile(sim.debugLog);
    return run;
}

// Failing an operation may keep only what that operation would have given back.
std::string leakCategory(const std::string& op) {
    static const std::map<std::string, std::string> kGiveBacks = {
        {"dmDestroySurface", "surfaces"},
        {"zvUnregisterEventCallback", "registrations"},
        {"dmReleaseDisplay", "displays"},
        {"dmDestroyFrameNotifier", "notifiers"}};
    auto it = kGiveBacks.find(op);
    return it == kGiveBacks.end() ? "" : it->second;
}

// Everything wrong with one cell's run, or nothing.
std::vector<std::string> problems(const Cell& cell, const CellRun& run) {
    std::vector<std::string> found;
    if (!run.ended)
        found.push_back("hung and was killed");
    if (run.result.exitCode >= 128)
        found.push_back("ended by signal " + std::to_string(run.result.exitCode - 128));
    for (const char* report : {"Sanitizer", "runtime error:"}) {
        if (run.result.err.find(report) != std::string::npos)
            found.push_back(std::string("stderr has ") + report);
    }
    if (!run.debugLog.empty())
        found.push_back("validation messages: " + run.debugLog.substr(0, 300));
    if (run.trace.empty() || !run.trace.back().contains("summary")) {
        found.push_back("the trace does not end with a summary");
        return found;
    }
    const json summary = run.trace.back()["summary"];
    for (const auto& [category, count] : summary["leaks"].items()) {
        if (count != 0 && category != leakCategory(cell.op)) {
            found.push_back("leaked " + count.dump() + " " + category);
        }
    }
    return found;
}

// The statuses that take different paths: -1 for every operation; -9 where a record version is
// retried as version 1; -208 where it is a warning (acquire, mode set) and where it used to be
// carried out while the tool counted a failure.
std::vector<int32_t> statusesFor(const std::string& op) {
    std::vector<int32_t> statuses = {-1};
    if (op == "dmGetModes" || op == "dmSetMode" || op == "dmCreateSurface")
        statuses.push_back(-9);
    static const std::set<std::string> kHdcpProbes = {"dmAcquireDisplay",        "dmSetMode",
                                                      "dmCreateSurface",         "dmDestroySurface",
                                                      "zvRegisterEventCallback", "dmEnable"};
    if (kHdcpProbes.count(op) != 0)
        statuses.push_back(-208);
    return statuses;
}

class FaultSweep : public testing::TestWithParam<Command> {};

TEST_P(FaultSweep, EveryFaultedRunEndsCleanly) {
    const Command& command = GetParam();
    const CellRun clean = runCommand(command, json::array());
    ASSERT_TRUE(clean.ended);
    ASSERT_THAT(problems({"", 0, 0}, clean), testing::IsEmpty()) << "the clean run";

    std::map<std::string, int> calls;
    for (const json& entry : clean.trace) {
        if (entry.contains("op"))
            ++calls[entry["op"].get<std::string>()];
    }
    std::vector<Cell> cells;
    for (const auto& [op, made] : calls) {
        for (int32_t status : statusesFor(op)) {
            for (int call = 1; call <= std::min(made, 2); ++call) cells.push_back({op, status, call});
        }
    }

    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency() * 2, 2u, 6u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < cells.size(); i = next++) {
                const Cell& cell = cells[i];
                const CellRun run =
                    runCommand(command, json::array({faultJson(cell.op, cell.status, cell.call)}));
                for (const std::string& problem : problems(cell, run)) {
                    std::lock_guard lock(mutex);
                    failures.push_back(cell.describe() + ": " + problem +
                                       "\n  stderr: " + run.result.err.substr(0, 500));
                }
            }
        });
    }
    for (std::thread& worker : pool) worker.join();
    std::printf("%s: %zu cells over %zu operations\n", command.name, cells.size(), calls.size());
    EXPECT_THAT(failures, testing::IsEmpty()) << cells.size() << " cells";
}

INSTANTIATE_TEST_SUITE_P(
    E2E, FaultSweep,
    testing::Values(
        // Event-paced with the frame notifier, every display-state key.
        Command{"PresentEventNotify", {"-present_test", "0", "0", "1", "1"}, true, "2\n1\n3\n4\nq\n"},
        Command{"PresentQueued", {"-present_test", "0", "0", "2", "0"}, true, "q\n"},
        // The runner switches direct mode on for the test and off afterwards.
        Command{"PatternRunner", {"-vspattern"}, false, "q\n"},
        Command{"DisplayListing", {"-enum_disp"}, true, ""},
        Command{"ModeListing", {"-enum_mode", "0"}, true, ""}),
    [](const testing::TestParamInfo<Command>& info) { return info.param.name; });

}  // namespace
