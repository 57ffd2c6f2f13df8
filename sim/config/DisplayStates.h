// A display's power and blanking, as dmSetDisplayState sets them, and the names the panel window and
// zvsim's trace report give the state a display is in.
#pragma once

#include "zvapi/ZvapiTypes.h"

#include <cstdint>

namespace sim {

// Power and blanking are independent: ON and OFF switch one, UNBLANK and BLANK the other. False, with
// nothing changed, for a value outside ZV_DISPLAY_STATE_ON to ZV_DISPLAY_STATE_BLANK.
bool ApplyDisplayState(uint32_t displayState, bool& poweredOn, bool& blanked);

// The names of what a display shows, in the order zvsim's report lists them.
enum class ShownState { On, Off, Blanked, Unplugged };
inline constexpr const char* kShownStateNames[] = {"on", "off", "blanked", "unplugged"};

// The first that applies: unplugged, off, blanked, on.
ShownState ShownStateOf(bool connected, bool poweredOn, bool blanked);
const char* ShownStateName(ShownState state);

}  // namespace sim
