/*
 * Runs the advance step and sleep in a loop on one thread, with the two flags guarded by the mutex
 * that the sleep releases.
 */
#include "sim/timing/TimingThread.h"

namespace sim {

TimingThread::TimingThread(Clock& clock, Advance advance, std::function<void()> finish)
    : m_clock(clock),
      m_advance(std::move(advance)),
      m_finish(std::move(finish)),
      m_thread(&TimingThread::Run, this) {}

TimingThread::~TimingThread() {
    Stop();
}

void TimingThread::Wake() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

void TimingThread::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TimingThread::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Cleared before the step, so a Wake from here on counts as new.
        m_woken = false;
        // Unlocked so that the step itself, or a thread it waits for, can call Wake.
        lock.unlock();
        std::optional<Clock::time_point> next = m_advance(m_clock.Now());
        lock.lock();
        // A wake during the step may have brought a deadline forward: step again before sleeping.
        if (!m_stop && !m_woken) {
            m_clock.WaitUntil(lock, m_wake, next);
        }
    }
    lock.unlock();
    if (m_finish) {
        m_finish();
    }
}

}  // namespace sim
