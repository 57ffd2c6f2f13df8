// The driver's scan-out thread: hands every frame the timing thread latched to the sinks, in order,
// and reports back the frames whose sinks are done so the timing thread can let their pixels go.
// No frame is skipped (the trace has a line for every frame shown), so the queue has no bound of its
// own: when the sinks fall behind, the held surfaces make the GPU's writes wait, and the producer
// slows down instead of the vblanks. The thread runs at the process's own priority: a lower one lets
// any busy process on the machine starve it while it holds surfaces.
#pragma once

#include "sim/scanout/ScanoutSink.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct ID3D12Resource;

namespace sim {

class ScanoutThread {
  public:
    // `finished` runs on the scan-out thread after a frame's sinks have returned.
    explicit ScanoutThread(std::function<void()> finished);
    ~ScanoutThread();
    ScanoutThread(const ScanoutThread&) = delete;
    ScanoutThread& operator=(const ScanoutThread&) = delete;

    void AddSink(std::shared_ptr<ScanoutSink> sink);
    // Once this returns the sink is not running and is not called again.
    void RemoveSink(const ScanoutSink* sink);
    // Without taking the lock the sinks run under: the timing thread asks at every latch.
    bool HasSinks() const { return m_sinkCount.load() != 0; }

    // Queues a frame whose pixels, if any, stay unchanged until TakeFinished gives back `held`
    // (null: nothing held).
    void Post(ScanoutFrame frame, std::optional<SwPixels> pixels, ID3D12Resource* held);
    // The holds of the frames done since the last call.
    std::vector<ID3D12Resource*> TakeFinished();
    // Returns once every frame posted so far has been through the sinks.
    void WaitIdle();
    // Finishes the frames queued, then ends the thread; later calls do nothing.
    void Stop();

  private:
    struct Item {
        ScanoutFrame frame;
        std::optional<SwPixels> pixels;
        ID3D12Resource* held = nullptr;
    };
    void Run();
    void Deliver(Item& item);

    std::function<void()> m_finished;
    std::mutex m_sinkMutex;  // held while sinks run, so RemoveSink can wait for them
    std::vector<std::shared_ptr<ScanoutSink>> m_sinks;
    std::atomic<size_t> m_sinkCount{0};

    std::mutex m_mutex;  // guards the members below
    std::condition_variable m_changed;
    std::deque<Item> m_queue;
    bool m_busy = false;  // a frame is out of the queue and with the sinks
    std::vector<ID3D12Resource*> m_done;
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members above are ready
};

}  // namespace sim
