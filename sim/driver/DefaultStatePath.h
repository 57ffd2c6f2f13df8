// Where the direct-mode setting is kept when ZVAPI_SIM_STATE does not say, by the system's own rules.
#pragma once

#include "sim/driver/DriverOptions.h"

#include <string>

namespace sim {

// Empty: not kept. Linux: $XDG_STATE_HOME/zvapi-sim/state.json (absolute paths only, as the XDG rules
// say), else $HOME/.local/state/zvapi-sim/state.json. Windows: %LOCALAPPDATA%\zvapi-sim\state.json.
std::string DefaultStatePath(const DriverOptions::Env& env);

}  // namespace sim
