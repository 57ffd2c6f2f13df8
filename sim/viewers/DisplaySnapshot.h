// What a display is doing right now, as the panel window shows it in its title.
#pragma once

#include "sim/config/Config.h"
#include "sim/config/DisplayStates.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

struct DisplaySnapshot {
    uint32_t displayId = 0;
    bool acquired = false;
    bool connected = false;
    bool poweredOn = true;
    bool blanked = false;
    std::optional<ModeConfig> mode;  // the current mode; none until one is set
};

inline const char* StateName(const DisplaySnapshot& display) {
    return ShownStateName(ShownStateOf(display.connected, display.poweredOn, display.blanked));
}

}  // namespace sim
