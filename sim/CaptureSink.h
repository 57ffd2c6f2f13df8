// Writes the frames shown as PNG files, <folder>/display<index>-<present number>.png, on a writer
// thread of its own: the scan-out thread only converts the pixels and queues them. The queue holds a
// few frames; when the writer falls that far behind, the scan-out waits for it (no capture asked for
// is lost).
#pragma once

#include "CaptureSettings.h"
#include "FrameRgb.h"
#include "ScanoutSink.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

class CaptureSink : public ScanoutSink {
  public:
    using Report = std::function<void(const std::string& line)>;
    CaptureSink(CaptureSettings settings, Report report);
    ~CaptureSink() override;

    void OnScanout(const ScanoutFrame& frame) override;
    // Writes what is queued, then ends the writer; later calls do nothing.
    void Stop();

  private:
    struct Pending {
        std::string path;
        RgbImage image;
    };
    static constexpr size_t kMaxQueued = 8;
    void Run();

    CaptureSettings m_settings;
    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending> m_queue;
    bool m_failed = false;  // reported once; nothing more is written
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members above are ready
};

}  // namespace sim
