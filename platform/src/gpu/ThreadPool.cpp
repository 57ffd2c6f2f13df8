#include "gpu/ThreadPool.h"

#include <algorithm>
#include <chrono>

namespace sw {

ThreadPool& ThreadPool::Shared() {
    // Never destroyed: a queue thread may still use it while the process exits.
    static ThreadPool* pool = new ThreadPool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return *pool;
}

ThreadPool::ThreadPool(uint32_t helpers) : m_placements(helpers) {
    for (uint32_t i = 0; i < helpers; ++i)
        m_helpers.emplace_back([this, &placement = m_placements[i]] { HelperLoop(placement); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers) helper.join();
}

void ThreadPool::RunTasks(const Task* task, uint32_t count, ThreadScratch& scratch) {
    if (!task)
        return;
    for (uint32_t index = m_next.fetch_add(1); index < count; index = m_next.fetch_add(1))
        (*task)(index, scratch);
}

void ThreadPool::RunCallersShare(const Task& task, uint32_t count, ThreadScratch& scratch) {
    const auto start = std::chrono::steady_clock::now();
    bool checked = false;
    for (uint32_t index = m_next.fetch_add(1); index < count; index = m_next.fetch_add(1)) {
        task(index, scratch);
        if (checked || std::chrono::steady_clock::now() - start < kHelperGrace)
            continue;
        // A helper that has not joined by now waits for this core (see HelperPlacement): move it.
        checked = true;
        std::lock_guard lock(m_mutex);
        if (m_joinedHelpers < m_placements.size()) {
            for (HelperPlacement& placement : m_placements) placement.AvoidCallersCore();
        }
    }
}

void ThreadPool::HelperLoop(HelperPlacement& placement) {
    uint64_t seen = 0;
    ThreadScratch scratch;
    std::unique_lock lock(m_mutex);
    placement.Register();
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
        if (m_stopping)
            return;
        seen = m_generation;
        // Taken under the lock: a helper that wakes after its job ended sees no task.
        const Task* task = m_task;
        const uint32_t count = m_count;
        ++m_busyHelpers;
        ++m_joinedHelpers;
        lock.unlock();
        placement.Restore();
        RunTasks(task, count, scratch);
        lock.lock();
        if (--m_busyHelpers == 0)
            m_finished.notify_all();
    }
}

void ThreadPool::ParallelFor(uint32_t count, const std::function<void(uint32_t)>& task) {
    ThreadScratch unused;  // the tasks keep nothing: the caller's share gets a scratch nothing touches
    ParallelFor(count, unused, [&task](uint32_t index, ThreadScratch&) { task(index); });
}

void ThreadPool::ParallelFor(uint32_t count, ThreadScratch& callerScratch, const Task& task) {
    std::unique_lock job(m_jobMutex, std::try_to_lock);
    if (!job.owns_lock() || m_helpers.empty() || count <= 1) {
        for (uint32_t i = 0; i < count; ++i) task(i, callerScratch);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_task = &task;
        m_count = count;
        m_next.store(0);
        ++m_generation;
        m_joinedHelpers = 0;
    }
    m_wake.notify_all();
    RunCallersShare(task, count, callerScratch);
    // Helpers that joined late find no task left and leave at once; wait for those still working.
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_busyHelpers == 0; });
    m_task = nullptr;
    m_count = 0;
}

}  // namespace sw
