/*
 * Names the display's state by its strongest condition: unplugged hides off, which hides blanked.
 */
#include "sim/viewers/DisplaySnapshot.h"

namespace sim {

std::string StateName(const DisplaySnapshot& display) {
    if (!display.connected)
        return "unplugged";
    if (!display.poweredOn)
        return "off";
    if (display.blanked)
        return "blanked";
    return "on";
}

}  // namespace sim
