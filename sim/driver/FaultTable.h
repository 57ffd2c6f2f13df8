// Injected failures from the configuration's faults[]: counts the calls of each operation and
// says which call fails with which status.
#pragma once

#include "sim/config/Config.h"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class FaultTable {
  public:
    explicit FaultTable(std::vector<FaultConfig> faults) : m_faults(std::move(faults)) {}

    // Counts one call of `op`; returns the status it must fail with, if a fault names this call.
    std::optional<ZvStatus> NextCall(Op op);

  private:
    std::mutex m_mutex;
    std::vector<FaultConfig> m_faults;
    std::array<uint32_t, kOpCount> m_calls{};
};

}  // namespace sim
