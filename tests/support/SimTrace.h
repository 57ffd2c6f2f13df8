// The simulated driver's trace as the end-to-end tests read it: one JSON entry per line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace vrdtest {

// Every entry of the driver's trace file, in order.
std::vector<nlohmann::json> traceEntries(const SimFiles& sim);
// The names of the driver operations the entries record, in order (scanouts and the summary left out).
std::vector<std::string> operations(const std::vector<nlohmann::json>& entries);

}  // namespace vrdtest
