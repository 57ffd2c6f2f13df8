// The Windows build of the driver has neither the panel window nor the capture files (their libraries
// are not built for Windows here): asking for either gets one line saying so, and the scan-out has no
// watchers.
#include "sim/driver/ScanoutWatchers.h"

namespace sim {

ScanoutWatchers::ScanoutWatchers(const DriverOptions& options, ScanoutThread&, PanelWindows::Snapshots) {
    if (options.view) {
        options.report("zvapi-sim: ZVAPI_SIM_VIEW: the panel window is not available in this build");
    }
    if (options.capture) {
        options.report("zvapi-sim: ZVAPI_SIM_CAPTURE: frame captures are not available in this build");
    }
}

void ScanoutWatchers::Stop() {}

}  // namespace sim
