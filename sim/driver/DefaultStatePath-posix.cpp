/*
 * Picks the state file's path from the environment, XDG directory first.
 */
#include "sim/driver/DefaultStatePath.h"

namespace sim {

std::string DefaultStatePath(const DriverOptions::Env& env) {
    // A relative XDG path is ignored and HOME is tried instead.
    if (auto xdg = env("XDG_STATE_HOME"); xdg && xdg->front() == '/') {
        return *xdg + "/zvapi-sim/state.json";
    }
    if (auto home = env("HOME")) {
        return *home + "/.local/state/zvapi-sim/state.json";
    }
    return {};
}

}  // namespace sim
