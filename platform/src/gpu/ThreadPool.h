// The helper threads that let one queue's rasterization and clears use every core: ParallelFor hands
// out task indices to the helpers and the calling thread. One job runs at a time; a queue that finds
// the pool busy runs its tasks itself. Each task is handed the scratch of the thread running it: a
// helper's own, or the one the caller passes for its share.
#pragma once

#include "gpu/HelperPlacement.h"
#include "gpu/ThreadScratch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sw {

class ThreadPool {
  public:
    static ThreadPool& Shared();

    explicit ThreadPool(uint32_t helpers);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    using Task = std::function<void(uint32_t index, ThreadScratch& scratch)>;

    // Runs task(0, ..) .. task(count - 1, ..), in any order and on any thread, and returns when all are
    // done; the tasks the calling thread runs get `callerScratch`.
    void ParallelFor(uint32_t count, ThreadScratch& callerScratch, const Task& task);
    // The same for tasks that keep nothing between them.
    void ParallelFor(uint32_t count, const std::function<void(uint32_t)>& task);
    // Threads that take part in a job, the caller included.
    uint32_t Width() const { return static_cast<uint32_t>(m_helpers.size()) + 1; }

  private:
    void HelperLoop(HelperPlacement& placement);
    void RunTasks(const Task* task, uint32_t count, ThreadScratch& scratch);
    // The caller's tasks; once kHelperGrace has passed with a helper yet to join, the helpers are
    // moved off the caller's core (one that has joined keeps running where it is).
    void RunCallersShare(const Task& task, uint32_t count, ThreadScratch& scratch);

    // Short jobs end before a late helper matters, and moving one then takes the other core from
    // whatever runs there (the driver's checksum): only a longer job's late helpers are moved.
    static constexpr std::chrono::microseconds kHelperGrace{500};

    std::vector<HelperPlacement> m_placements;  // one per helper, made before the helpers start
    std::vector<std::thread> m_helpers;
    std::mutex m_jobMutex;  // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    uint64_t m_generation = 0;
    bool m_stopping = false;
    const Task* m_task = nullptr;
    uint32_t m_count = 0;
    std::atomic<uint32_t> m_next{0};
    uint32_t m_busyHelpers = 0;
    uint32_t m_joinedHelpers = 0;  // helpers that took the current job
};

}  // namespace sw
