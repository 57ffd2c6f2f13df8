// What a display is doing right now, as the panel window shows it in its title.
#pragma once

#include "sim/config/Config.h"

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

// "unplugged", "off", "blanked" or "on", the first that applies.
std::string StateName(const DisplaySnapshot& display);

}  // namespace sim
