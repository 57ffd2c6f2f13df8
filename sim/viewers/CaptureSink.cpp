#include "sim/viewers/CaptureSink.h"

#include "sim/viewers/PngFile.h"
#include "sim/os/ThreadPriority.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sim {

CaptureSink::CaptureSink(CaptureSettings settings, Report report, Writer writer)
    : m_settings(std::move(settings)),
      m_report(std::move(report)),
      m_writer(writer ? std::move(writer) : Writer(&WritePng)),
      m_thread([this] { Run(); }) {}

CaptureSink::~CaptureSink() {
    Stop();
}

bool CaptureSink::HasRoom(size_t bytes) const {
    return m_queue.size() < kMaxQueuedFrames &&
           (m_queuedBytes == 0 || m_queuedBytes + bytes <= kMaxQueuedBytes);
}

void CaptureSink::OnScanout(const ScanoutFrame& frame) {
    if (!m_settings.Wants(frame.seq)) {
        return;
    }
    const size_t bytes = FrameCopy::BytesOf(frame);
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (m_settings.wait) {
        lock.lock();
        m_changed.wait(lock, [&] { return HasRoom(bytes) || m_failed || m_stop; });
    } else if (!lock.try_lock()) {
        // The writer has the queue for a moment; it runs at a low priority and may keep it a while
        // when the machine is busy, so the scan-out does not wait for it.
        ++m_wanted;
        ++m_dropped;
        return;
    }
    if (m_failed || m_stop) {
        return;
    }
    ++m_wanted;
    if (!HasRoom(bytes)) {
        ++m_dropped;
        return;
    }
    Pending pending;
    if (!m_spare.empty()) {
        pending.frame = std::move(m_spare.back());
        m_spare.pop_back();
    }
    // The copy is the only work done here (the writer only waits for it when it has nothing else).
    if (!pending.frame.CopyFrom(frame)) {
        // Pixels that could not be read: the trace says so with a null checksum.
        --m_wanted;
        m_spare.push_back(std::move(pending.frame));
        return;
    }
    char name[64];
    std::snprintf(name, sizeof name, "display%zu-%06llu.png", frame.display,
                  static_cast<unsigned long long>(frame.seq));
    pending.path = (std::filesystem::path(m_settings.folder) / name).string();
    pending.bytes = bytes;
    m_queuedBytes += bytes;
    m_queue.push_back(std::move(pending));
    lock.unlock();
    m_changed.notify_all();
}

void CaptureSink::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    if (!m_stopped && m_dropped.load() != 0) {
        m_report("zvapi-sim: ZVAPI_SIM_CAPTURE: " + std::to_string(m_dropped.load()) + " of " +
                 std::to_string(m_wanted.load()) +
                 " frames asked for were not written: the writer fell behind (',wait' writes every one)");
    }
    m_stopped = true;
}

void CaptureSink::Run() {
    LowerThisThreadsPriority();
    std::error_code error;
    std::filesystem::create_directories(m_settings.folder, error);
    std::unique_lock lock(m_mutex);
    if (error) {
        m_failed = true;
        m_report("zvapi-sim: ZVAPI_SIM_CAPTURE: " + m_settings.folder + ": " + error.message());
        m_changed.notify_all();
        return;
    }
    RgbImage image;  // its room is kept from frame to frame
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stop; });
        if (m_queue.empty()) {
            return;  // stopping, and everything queued is written
        }
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= next.bytes;
        m_changed.notify_all();
        lock.unlock();
        const ScanoutFrame frame = next.frame.Frame();
        image.width = frame.width;
        image.height = frame.height;
        image.rgb.resize(size_t(frame.width) * frame.height * 3);
        std::string problem;
        bool written = true;
        if (FrameToRgbRows(frame, image.rgb.data(), size_t(frame.width) * 3)) {  // as it is for any copy
            written = m_writer(next.path, image, problem);
        }
        lock.lock();
        m_spare.push_back(std::move(next.frame));
        if (!written) {
            m_failed = true;
            m_queue.clear();
            m_report("zvapi-sim: ZVAPI_SIM_CAPTURE: " + problem);
            m_changed.notify_all();
            return;
        }
    }
}

}  // namespace sim
