// The helper threads that let one queue's rasterization and clears use every core: ParallelFor hands
// out task indices to the helpers and the calling thread. One job runs at a time; a queue that finds
// the pool busy runs its tasks itself.
#pragma once

#include <atomic>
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

    // Runs task(0) .. task(count - 1), in any order and on any thread, and returns when all are done.
    void ParallelFor(uint32_t count, const std::function<void(uint32_t)>& task);
    // Threads that take part in a job, the caller included.
    uint32_t Width() const { return static_cast<uint32_t>(m_helpers.size()) + 1; }

  private:
    void HelperLoop();
    void RunTasks(const std::function<void(uint32_t)>* task, uint32_t count);

    std::vector<std::thread> m_helpers;
    std::mutex m_jobMutex;  // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    uint64_t m_generation = 0;
    bool m_stopping = false;
    const std::function<void(uint32_t)>* m_task = nullptr;
    uint32_t m_count = 0;
    std::atomic<uint32_t> m_next{0};
    uint32_t m_busyHelpers = 0;
};

}  // namespace sw
