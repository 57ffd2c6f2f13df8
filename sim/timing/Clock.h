// The time the driver's vblanks and frame notifications follow. The driver runs on the steady clock;
// tests put in a clock they move by hand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace sim {

class Clock {
  public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual time_point Now() = 0;
    // Called by the driver's timing thread holding `lock`, the mutex of `wake`. Returns once
    // `deadline` has passed (no deadline: never on its own account), when `wake` is notified, or
    // spuriously; the caller looks at the time again either way.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           std::optional<time_point> deadline) = 0;
};

}  // namespace sim
