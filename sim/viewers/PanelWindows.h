// ZVAPI_SIM_VIEW=1: one window per acquired display showing what its panel scans out, scaled to fit,
// with the display's state, mode and frames shown in the title. Each display has a one-frame slot: the
// scan-out thread copies a frame's rows into it only once the window thread has taken the last one,
// and otherwise only counts the frame; the window thread (which owns SDL) converts and draws what it
// took, at most at the panel's rate. A slow window thus shows fewer frames, each the first shown after
// it was ready for one, and costs the scan-out at most one copy per frame it draws.
#pragma once

#include "sim/viewers/DisplaySnapshot.h"
#include "sim/scanout/FrameCopy.h"
#include "sim/scanout/ScanoutSink.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class PanelWindows : public ScanoutSink {
  public:
    using Snapshots = std::function<std::vector<DisplaySnapshot>()>;
    using Report = std::function<void(const std::string& line)>;
    // Without a display server `report` gets one line and nothing is shown.
    PanelWindows(Snapshots snapshots, Report report);
    ~PanelWindows() override;

    void OnScanout(const ScanoutFrame& frame) override;
    // Closes the windows; later calls do nothing.
    void Stop();

  private:
    struct Slot {
        FrameCopy frame;
        bool fresh = false;  // holds a frame the window has not taken yet
        uint64_t shown = 0;  // frames the display has shown
    };
    void Run();

    Snapshots m_snapshots;
    Report m_report;
    std::atomic<bool> m_unavailable{false};  // no display server: frames are not even converted
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<size_t, Slot> m_slots;      // by display index
    std::map<size_t, uint64_t> m_shown;  // frames shown by display: the scan-out thread's alone
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members above are ready
};

}  // namespace sim
