// A software GPU helper woken by a job is kept off the waking thread's core until it runs, then gets
// its own cores back; a helper with one core to run on is left alone.
#include <gtest/gtest.h>

#include "gpu/HelperPlacement.h"

#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A helper thread that registers with `own` as its cores, then restores when told to, and reports.
class Helper {
  public:
    explicit Helper(const cpu_set_t& own) {
        m_thread = std::thread([this, own] {
            (void)sched_setaffinity(0, sizeof own, &own);
            std::unique_lock lock(m_mutex);
            m_placement.Register();
            m_tid = gettid();
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_restore; });
            m_placement.Restore();
            m_restored = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_quit; });
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_tid != 0; });
    }
    ~Helper() {
        Tell([&] { m_quit = true; });
        m_thread.join();
    }

    void AvoidCallersCore() {
        std::lock_guard lock(m_mutex);
        m_placement.AvoidCallersCore();
    }
    void RestoreAndWait() {
        Tell([&] { m_restore = true; });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_restored; });
    }
    cpu_set_t Cores() const {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        EXPECT_EQ(sched_getaffinity(m_tid, sizeof cores, &cores), 0);
        return cores;
    }

  private:
    void Tell(const std::function<void()>& change) {
        std::lock_guard lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    sw::HelperPlacement m_placement;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    pid_t m_tid = 0;
    bool m_restore = false;
    bool m_restored = false;
    bool m_quit = false;
    std::thread m_thread;
};

cpu_set_t ProcessCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    EXPECT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    return cores;
}

TEST(HelperPlacement, KeepsAWokenHelperOffTheCallersCoreUntilItRuns) {
    const cpu_set_t own = ProcessCores();
    if (CPU_COUNT(&own) < 2)
        GTEST_SKIP() << "one core: nowhere else to wake";
    // The caller stays on one core, so that the core left out is the one it runs on.
    const int core = sched_getcpu();
    ASSERT_GE(core, 0);
    cpu_set_t callerCore;
    CPU_ZERO(&callerCore);
    CPU_SET(core, &callerCore);
    ASSERT_EQ(sched_setaffinity(0, sizeof callerCore, &callerCore), 0);

    {
        Helper helper(own);
        helper.AvoidCallersCore();
        cpu_set_t expected = own;
        CPU_CLR(core, &expected);
        cpu_set_t narrowed = helper.Cores();
        EXPECT_TRUE(CPU_EQUAL(&narrowed, &expected));

        helper.RestoreAndWait();
        cpu_set_t restored = helper.Cores();
        EXPECT_TRUE(CPU_EQUAL(&restored, &own));
    }
    {
        // A helper held to the caller's one core is left where it is.
        Helper helper(callerCore);
        helper.AvoidCallersCore();
        cpu_set_t cores = helper.Cores();
        EXPECT_TRUE(CPU_EQUAL(&cores, &callerCore));
        helper.RestoreAndWait();
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
}

}  // namespace
