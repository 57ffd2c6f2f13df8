// ZVAPI_SIM_VIEW=1: one window per acquired display showing what its panel scans out, scaled to fit,
// with the display's state, mode and frames shown in the title. The scan-out thread only converts the
// frame and leaves it in a one-frame slot per display; the window thread (which owns SDL) shows the
// newest at the panel's rate, so a slow window skips frames and never holds up the vblanks.
#pragma once

#include "DisplaySnapshot.h"
#include "FrameRgb.h"
#include "ScanoutSink.h"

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
    struct Latest {
        RgbImage image;
        bool fresh = false;
        uint64_t shown = 0;  // frames the display has shown
    };
    void Run();

    Snapshots m_snapshots;
    Report m_report;
    std::atomic<bool> m_unavailable{false};  // no display server: frames are not even converted
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<size_t, Latest> m_latest;  // by display index
    bool m_stop = false;
    std::thread m_thread;  // last: it starts once the members above are ready
};

}  // namespace sim
