// A clock the test moves by hand. Moving it waits until the driver's timing thread has done
// everything due and is asleep again, so a test checks the driver's state right after, without
// sleeping.
#pragma once

#include "sim/timing/Clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace simtest {

class ManualClock final : public sim::Clock {
  public:
    ManualClock() = default;

    time_point Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::optional<time_point> deadline) override;

    // False when the timing thread did not settle within 10 s.
    [[nodiscard]] bool AdvanceTo(time_point when);
    [[nodiscard]] bool Advance(std::chrono::nanoseconds by);

  private:
    std::mutex m_mutex;
    std::condition_variable m_settled;
    time_point m_now = std::chrono::steady_clock::now();
    // The timing thread while it sleeps: the mutex and condition it sleeps on, and until when.
    std::mutex* m_sleeperMutex = nullptr;
    std::condition_variable* m_sleeperWake = nullptr;
    bool m_sleeping = false;
    std::optional<time_point> m_sleepUntil;
    uint64_t m_sleeps = 0;
};

}  // namespace simtest
