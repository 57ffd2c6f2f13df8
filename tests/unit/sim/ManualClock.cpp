#include "unit/sim/ManualClock.h"

namespace simtest {

ManualClock::time_point ManualClock::Now() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                            std::optional<time_point> deadline) {
    {
        std::lock_guard guard(m_mutex);
        if (deadline && *deadline <= m_now) {
            return;
        }
        m_sleeperMutex = lock.mutex();
        m_sleeperWake = &wake;
        m_sleeping = true;
        m_sleepUntil = deadline;
        ++m_sleeps;
    }
    m_settled.notify_all();
    // `lock` stays held until the wait lets it go, and AdvanceTo notifies under it: no wake is lost.
    wake.wait(lock);
    std::lock_guard guard(m_mutex);
    m_sleeping = false;
}

bool ManualClock::AdvanceTo(time_point when) {
    std::mutex* sleeperMutex = nullptr;
    std::condition_variable* sleeperWake = nullptr;
    uint64_t sleeps = 0;
    {
        std::lock_guard lock(m_mutex);
        m_now = when;
        sleeperMutex = m_sleeperMutex;
        sleeperWake = m_sleeperWake;
        sleeps = m_sleeps;
    }
    if (sleeperMutex) {
        std::lock_guard lock(*sleeperMutex);
        sleeperWake->notify_all();
    }
    // Settled: asleep again since the move, until a time still ahead.
    std::unique_lock lock(m_mutex);
    return m_settled.wait_for(lock, std::chrono::seconds(10), [&] {
        return m_sleeps > sleeps && m_sleeping && (!m_sleepUntil || *m_sleepUntil > m_now);
    });
}

bool ManualClock::Advance(std::chrono::nanoseconds by) {
    return AdvanceTo(Now() + by);
}

}  // namespace simtest
