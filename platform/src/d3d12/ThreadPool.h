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
    uint32_t Width() const { return static_cast<uint32_t>(helpers_.size()) + 1; }

  private:
    void HelperLoop();
    void RunTasks(const std::function<void(uint32_t)>* task, uint32_t count);

    std::vector<std::thread> helpers_;
    std::mutex jobMutex_;  // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    uint64_t generation_ = 0;
    bool stopping_ = false;
    const std::function<void(uint32_t)>* task_ = nullptr;
    uint32_t count_ = 0;
    std::atomic<uint32_t> next_{0};
    uint32_t busyHelpers_ = 0;
};

}  // namespace sw
