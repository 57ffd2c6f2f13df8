/*
 * Names the event kinds; ParseEvent compares a configuration's event type with these same strings,
 * so changing one changes what files may say.
 */
#include "sim/config/Config.h"

namespace sim {

const char* EventKindName(EventKind kind) {
    switch (kind) {
        case EventKind::Unplug:
            return "unplug";
        case EventKind::Plug:
            return "plug";
        case EventKind::HdcpLinkFailed:
            return "hdcpLinkFailed";
        case EventKind::HdcpStatus:
            return "hdcpStatus";
        case EventKind::DeviceRemoved:
            return "deviceRemoved";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace sim
