#include "d3d12/ThreadPool.h"

#include <algorithm>

namespace sw {

ThreadPool& ThreadPool::Shared() {
    // Never destroyed: a queue thread may still use it while the process exits.
    static ThreadPool* pool = new ThreadPool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *pool;
}

ThreadPool::ThreadPool(uint32_t helpers) {
    for (uint32_t i = 0; i < helpers; ++i) helpers_.emplace_back([this] { HelperLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void ThreadPool::RunTasks(const std::function<void(uint32_t)>* task, uint32_t count) {
    if (!task)
        return;
    for (uint32_t index = next_.fetch_add(1); index < count; index = next_.fetch_add(1)) (*task)(index);
}

void ThreadPool::HelperLoop() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        // Taken under the lock: a helper that wakes after its job ended sees no task.
        const std::function<void(uint32_t)>* task = task_;
        const uint32_t count = count_;
        ++busyHelpers_;
        lock.unlock();
        RunTasks(task, count);
        lock.lock();
        if (--busyHelpers_ == 0)
            finished_.notify_all();
    }
}

void ThreadPool::ParallelFor(uint32_t count, const std::function<void(uint32_t)>& task) {
    std::unique_lock job(jobMutex_, std::try_to_lock);
    if (!job.owns_lock() || helpers_.empty() || count <= 1) {
        for (uint32_t i = 0; i < count; ++i) task(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        next_.store(0);
        ++generation_;
    }
    wake_.notify_all();
    RunTasks(&task, count);
    // Helpers that joined late find no task left and leave at once; wait for those still working.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return busyHelpers_ == 0; });
    task_ = nullptr;
    count_ = 0;
}

}  // namespace sw
