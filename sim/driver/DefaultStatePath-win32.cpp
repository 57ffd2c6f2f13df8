/*
 * Builds the state file's path from LOCALAPPDATA, or returns an empty one without it.
 */
#include "sim/driver/DefaultStatePath.h"

namespace sim {

std::string DefaultStatePath(const DriverOptions::Env& env) {
    if (auto local = env("LOCALAPPDATA")) {
        return *local + "\\zvapi-sim\\state.json";
    }
    return {};
}

}  // namespace sim
