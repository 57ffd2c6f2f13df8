/*
 * Passes waits straight to the caller's condition variable, so a notify ends them early and
 * spurious returns reach the caller.
 */
#include "sim/timing/SteadyClock.h"

namespace sim {

Clock::time_point SteadyClock::Now() {
    return std::chrono::steady_clock::now();
}

void SteadyClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                            std::optional<time_point> deadline) {
    if (deadline) {
        wake.wait_until(lock, *deadline);
    } else {
        wake.wait(lock);
    }
}

}  // namespace sim
