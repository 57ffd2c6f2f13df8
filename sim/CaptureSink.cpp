/*
 * Turns scanned-out frames into PNG files through a bounded queue between two threads. OnScanout
 * filters, converts and queues; Run takes the pictures in order and writes them with the lock
 * released. One mutex guards the queue and the stop and failure flags, and one condition variable
 * announces their changes to both sides.
 */
#include "CaptureSink.h"

#include "PngFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sim {

CaptureSink::CaptureSink(CaptureSettings settings, Report report)
    : m_settings(std::move(settings)), m_report(std::move(report)), m_thread([this] { Run(); }) {}

CaptureSink::~CaptureSink() {
    Stop();
}

void CaptureSink::OnScanout(const ScanoutFrame& frame) {
    if (!m_settings.Wants(frame.seq)) {
        return;
    }
    RgbImage image = FrameToRgb(frame);
    if (image.rgb.empty()) {
        return;  // pixels that could not be read: the trace says so with a null checksum
    }
    char name[64];
    std::snprintf(name, sizeof name, "display%zu-%06llu.png", frame.display,
                  static_cast<unsigned long long>(frame.seq));
    std::unique_lock lock(m_mutex);
    // With eight pictures queued, the ninth waits here. Failure and stop must end the wait too,
    // since a writer that has returned frees no more slots.
    m_changed.wait(lock, [this] { return m_queue.size() < kMaxQueued || m_failed || m_stop; });
    if (m_failed || m_stop) {
        return;
    }
    m_queue.push_back({(std::filesystem::path(m_settings.folder) / name).string(), std::move(image)});
    m_changed.notify_all();
}

void CaptureSink::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // No longer joinable after the first join, so the destructor may follow an explicit Stop.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CaptureSink::Run() {
    std::error_code error;
    std::filesystem::create_directories(m_settings.folder, error);
    std::unique_lock lock(m_mutex);
    if (error) {
        m_failed = true;
        m_report("zvapi-sim: ZVAPI_SIM_CAPTURE: " + m_settings.folder + ": " + error.message());
        m_changed.notify_all();
        return;
    }
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stop; });
        // Tested instead of m_stop, so a stop with pictures still queued keeps writing until none
        // is left.
        if (m_queue.empty()) {
            return;  // stopping, and everything queued is written
        }
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        m_changed.notify_all();
        lock.unlock();
        std::string problem;
        const bool written = WritePng(next.path, next.image, problem);
        lock.lock();
        if (!written) {
            m_failed = true;
            // Waiting pictures are dropped, and m_failed turns away later ones.
            m_queue.clear();
            m_report("zvapi-sim: ZVAPI_SIM_CAPTURE: " + problem);
            m_changed.notify_all();
            return;
        }
    }
}

}  // namespace sim
