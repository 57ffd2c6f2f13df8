/*
 * Parses the simulated driver's trace file into JSON entries and picks the operation names out of
 * them.
 */
#include "support/SimTrace.h"

namespace vrdtest {

std::vector<nlohmann::json> traceEntries(const SimFiles& sim) {
    std::vector<nlohmann::json> entries;
    // A line that is not complete JSON, an empty one included, makes parse throw.
    for (const std::string& line : readLines(sim.trace)) entries.push_back(nlohmann::json::parse(line));
    return entries;
}

std::vector<std::string> operations(const std::vector<nlohmann::json>& entries) {
    std::vector<std::string> ops;
    for (const nlohmann::json& entry : entries) {
        if (entry.contains("op"))
            ops.push_back(entry["op"]);
    }
    return ops;
}

}  // namespace vrdtest
