/*
 * Runs a worker thread that passes queued frames to the registered sinks. Post appends under
 * m_mutex; Run takes one frame at a time and delivers it under m_sinkMutex with m_mutex released,
 * so posting never waits for a sink. A frame's held resource then goes to m_done, m_finished is
 * called, and TakeFinished hands the resource back.
 */
#include "sim/scanout/ScanoutThread.h"

#include <algorithm>
#include <utility>

namespace sim {

ScanoutThread::ScanoutThread(std::function<void()> finished)
    : m_finished(std::move(finished)), m_thread(&ScanoutThread::Run, this) {}

ScanoutThread::~ScanoutThread() {
    Stop();
}

void ScanoutThread::AddSink(std::shared_ptr<ScanoutSink> sink) {
    std::lock_guard lock(m_sinkMutex);
    m_sinks.push_back(std::move(sink));
    // Copied into an atomic under the sink lock, because HasSinks reads the count without that
    // lock.
    m_sinkCount = m_sinks.size();
}

void ScanoutThread::RemoveSink(const ScanoutSink* sink) {
    std::lock_guard lock(m_sinkMutex);
    std::erase_if(m_sinks, [sink](const std::shared_ptr<ScanoutSink>& s) { return s.get() == sink; });
    m_sinkCount = m_sinks.size();
}

void ScanoutThread::Post(ScanoutFrame frame, std::optional<SwPixels> pixels, ID3D12Resource* held) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({frame, pixels, held});
    }
    m_changed.notify_all();
}

std::vector<ID3D12Resource*> ScanoutThread::TakeFinished() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_done, {});
}

void ScanoutThread::WaitIdle() {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the last frame may still be with the sinks, which m_busy
    // shows.
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ScanoutThread::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ScanoutThread::Run() {
    // At the tool's own priority: a frame's checksum is short work, but at the lowest priority two
    // busy processes starved it for whole seconds while it held the surfaces the renderer needed.
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) {
            return;  // stopping, and every frame is through
        }
        Item item = m_queue.front();
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        Deliver(item);
        lock.lock();
        m_busy = false;
        if (item.held) {
            m_done.push_back(item.held);
        }
        // Released before m_finished runs, so that callback can call Post or TakeFinished without
        // deadlocking on m_mutex.
        lock.unlock();
        m_changed.notify_all();
        if (item.held) {
            m_finished();
        }
        lock.lock();
    }
}

void ScanoutThread::Deliver(Item& item) {
    // Set here, not in Post, because the pointer must refer to this Item's own SwPixels; copying
    // the item through the queue would leave an earlier one dangling.
    item.frame.pixels = item.pixels ? &*item.pixels : nullptr;
    std::lock_guard lock(m_sinkMutex);
    for (const std::shared_ptr<ScanoutSink>& sink : m_sinks) {
        sink->OnScanout(item.frame);
    }
}

}  // namespace sim
