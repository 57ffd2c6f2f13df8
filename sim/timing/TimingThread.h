// The driver's timing thread: sleeps on the clock until the next deadline (a vblank, a frame
// notification) and then lets the driver catch up to the clock's time. A change that brings a
// deadline forward (a mode set, a new notifier) wakes it to look again.
#pragma once

#include "sim/timing/Clock.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sim {

class TimingThread {
  public:
    // Does everything due by `now`; returns the next deadline, if there is one.
    using Advance = std::function<std::optional<Clock::time_point>(Clock::time_point now)>;

    // Starts the thread; `clock` must outlive it. `finish`, if given, runs on the thread after its
    // last step (what the thread took that only it may give back).
    TimingThread(Clock& clock, Advance advance, std::function<void()> finish = {});
    ~TimingThread();
    TimingThread(const TimingThread&) = delete;
    TimingThread& operator=(const TimingThread&) = delete;

    void Wake();
    // Ends the thread once its current step is done; later calls do nothing.
    void Stop();

  private:
    void Run();

    Clock& m_clock;
    Advance m_advance;
    std::function<void()> m_finish;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members above are ready
};

}  // namespace sim
