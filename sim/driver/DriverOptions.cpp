/*
 * Gathers the process-wide options from environment variables, with the state path resolved
 * through a lookup function the caller can replace; clock is left null.
 */
#include "sim/driver/DriverOptions.h"

#include "sim/driver/DefaultStatePath.h"
#include "sim/os/Environment.h"

#include <cstdio>

namespace sim {

std::string DriverOptions::ResolveStatePath(const Env& env) {
    // A variable that is present but empty still wins over the default place.
    if (auto path = env("ZVAPI_SIM_STATE")) {
        return *path;
    }
    return DefaultStatePath(env);
}

DriverOptions DriverOptions::FromEnvironment() {
    DriverOptions options;
    options.configPath = GetEnv("ZVAPI_SIM_CONFIG");
    options.statePath = ResolveStatePath(&GetEnv);
    options.tracePath = GetEnv("ZVAPI_SIM_TRACE").value_or("");
    // Only the exact text 1 turns the windows on; unset, 0 or true leave them off.
    options.view = GetEnv("ZVAPI_SIM_VIEW") == std::optional<std::string>("1");
    options.capture = GetEnv("ZVAPI_SIM_CAPTURE");
    options.report = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    return options;
}

}  // namespace sim
