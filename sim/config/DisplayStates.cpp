/*
 * Keeps power and blanking as separate flags and folds them, with the connection, into one shown
 * state.
 */
#include "sim/config/DisplayStates.h"

namespace sim {

bool ApplyDisplayState(uint32_t displayState, bool& poweredOn, bool& blanked) {
    switch (displayState) {
        case ZV_DISPLAY_STATE_ON:
            poweredOn = true;
            return true;
        case ZV_DISPLAY_STATE_OFF:
            poweredOn = false;
            return true;
        case ZV_DISPLAY_STATE_UNBLANK:
            blanked = false;
            return true;
        case ZV_DISPLAY_STATE_BLANK:
            blanked = true;
            return true;
    }
    return false;
}

ShownState ShownStateOf(bool connected, bool poweredOn, bool blanked) {
    if (!connected)
        return ShownState::Unplugged;
    // Power is tested before blanking, so a display both off and blanked shows Off, and Blanked
    // again once it is powered on.
    if (!poweredOn)
        return ShownState::Off;
    if (blanked)
        return ShownState::Blanked;
    return ShownState::On;
}

const char* ShownStateName(ShownState state) {
    // The enumerator is the table index, so both lists must keep the same order.
    return kShownStateNames[static_cast<int>(state)];
}

}  // namespace sim
