// The clock of a running driver: std::chrono::steady_clock.
#pragma once

#include "sim/timing/Clock.h"

namespace sim {

class SteadyClock final : public Clock {
  public:
    time_point Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::optional<time_point> deadline) override;
};

}  // namespace sim
