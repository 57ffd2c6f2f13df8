// The watchers of the frames shown that the environment asks for: the panel window
// (ZVAPI_SIM_VIEW=1) and the capture files (ZVAPI_SIM_CAPTURE). Subscribed to the driver's scan-out
// at start-up, stopped at shutdown once the last frame has been through them.
#pragma once

#include "sim/viewers/CaptureSink.h"
#include "sim/driver/DriverOptions.h"
#include "sim/viewers/PanelWindows.h"
#include "sim/scanout/ScanoutThread.h"

#include <memory>

namespace sim {

class ScanoutWatchers {
  public:
    ScanoutWatchers(const DriverOptions& options, ScanoutThread& scanout, PanelWindows::Snapshots snapshots);
    void Stop();

  private:
    std::shared_ptr<PanelWindows> m_window;
    std::shared_ptr<CaptureSink> m_capture;
};

}  // namespace sim
