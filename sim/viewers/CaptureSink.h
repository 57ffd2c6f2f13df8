// Writes the frames shown as PNG files, <folder>/display<index>-<present number>.png, on a writer
// thread of its own: the scan-out thread only copies a wanted frame's rows into a bounded queue, and
// the writer converts and compresses them. When the writer has fallen a queue's worth behind, a frame
// is dropped and counted (one line at the end says how many), so captures never hold up the panel.
// With `wait` in the settings nothing is dropped: the scan-out waits for room instead, and with it
// the renderer, for runs that need every frame asked for.
#pragma once

#include "sim/viewers/CaptureSettings.h"
#include "sim/scanout/FrameCopy.h"
#include "sim/viewers/FrameRgb.h"
#include "sim/scanout/ScanoutSink.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class CaptureSink : public ScanoutSink {
  public:
    using Report = std::function<void(const std::string& line)>;
    // Writes one picture; false with `problem` set when it cannot. WritePng unless a test says.
    using Writer = std::function<bool(const std::string& path, const RgbImage& image, std::string& problem)>;
    // At most this many frames wait for the writer, and no more bytes of pixels than the second bound
    // (one frame always fits): a few frames' worth of the panel's time, a bounded amount of memory.
    static constexpr size_t kMaxQueuedFrames = 16;
    static constexpr size_t kMaxQueuedBytes = size_t(128) << 20;

    CaptureSink(CaptureSettings settings, Report report, Writer writer = {});
    ~CaptureSink() override;

    void OnScanout(const ScanoutFrame& frame) override;
    // Writes what is queued, ends the writer and says how many frames were dropped, if any; later
    // calls do nothing.
    void Stop();

  private:
    struct Pending {
        std::string path;
        FrameCopy frame;
        size_t bytes = 0;  // counted in m_queuedBytes
    };
    bool HasRoom(size_t bytes) const;
    void Run();

    CaptureSettings m_settings;
    Report m_report;
    Writer m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending> m_queue;
    size_t m_queuedBytes = 0;
    std::vector<FrameCopy> m_spare;  // copies the writer is done with, their room kept
    // Counted by the scan-out thread alone, also without the lock; read once it has stopped.
    std::atomic<uint64_t> m_wanted{0};   // frames asked for by the settings
    std::atomic<uint64_t> m_dropped{0};  // of those, not queued because the writer was behind
    bool m_failed = false;               // reported once; nothing more is written
    bool m_stop = false;
    bool m_stopped = false;  // Stop has run
    std::thread m_thread;    // last: it starts once the members above are ready
};

}  // namespace sim
