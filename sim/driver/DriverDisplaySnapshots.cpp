// What the panel window asks of the driver: the displays' state, read under the driver's lock.
#include "sim/driver/Driver.h"

namespace sim {

std::vector<DisplaySnapshot> Driver::DisplaySnapshots() const {
    std::lock_guard lock(m_mutex);
    std::vector<DisplaySnapshot> snapshots(m_displays.size());
    for (size_t i = 0; i < m_displays.size(); ++i) {
        const DisplayState& state = m_displays[i];
        DisplaySnapshot& snapshot = snapshots[i];
        snapshot.displayId = m_config.displays[i].displayId;
        snapshot.acquired = state.device != nullptr;
        snapshot.connected = state.connected;
        snapshot.poweredOn = state.poweredOn;
        snapshot.blanked = state.blanked;
        if (state.currentMode) {
            snapshot.mode = m_config.displays[i].modes[*state.currentMode];
        }
    }
    return snapshots;
}

}  // namespace sim
