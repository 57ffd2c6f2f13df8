/*
 * Creates the watchers the options ask for and adds each to the scan-out as a sink, keeping a
 * shared pointer so that it can be stopped later. Capture settings that do not parse are reported
 * and leave the driver running without captures.
 */
#include "sim/driver/ScanoutWatchers.h"

namespace sim {

ScanoutWatchers::ScanoutWatchers(const DriverOptions& options, ScanoutThread& scanout,
                                 PanelWindows::Snapshots snapshots) {
    if (options.view) {
        m_window = std::make_shared<PanelWindows>(std::move(snapshots), options.report);
        scanout.AddSink(m_window);
    }
    if (options.capture) {
        std::string problem;
        if (std::optional<CaptureSettings> settings = ParseCaptureSettings(*options.capture, problem)) {
            m_capture = std::make_shared<CaptureSink>(std::move(*settings), options.report);
            scanout.AddSink(m_capture);
        } else {
            options.report("zvapi-sim: ZVAPI_SIM_CAPTURE: " + problem + "; nothing is captured");
        }
    }
}

// A pointer is null when its watcher was not asked for or, for captures, when the settings were
// rejected.
void ScanoutWatchers::Stop() {
    if (m_window)
        m_window->Stop();
    if (m_capture)
        m_capture->Stop();
}

}  // namespace sim
