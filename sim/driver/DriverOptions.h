// Where the driver's inputs and outputs live. The process-wide driver takes them from the
// environment; tests build them directly.
#pragma once

#include "sim/timing/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sim {

struct DriverOptions {
    using Env = std::function<std::optional<std::string>(const char* name)>;

    std::optional<std::string> configPath;  // ZVAPI_SIM_CONFIG; absent: the embedded default
    std::string statePath;                  // empty: the direct-mode setting is not persisted
    std::string tracePath;                  // ZVAPI_SIM_TRACE; empty: no trace
    bool view = false;                      // ZVAPI_SIM_VIEW=1: a window per acquired display
    std::optional<std::string> capture;     // ZVAPI_SIM_CAPTURE: <folder>[,every=N][,first=N]
    // Receives the driver's few diagnostic lines (bad configuration, unusable state or trace
    // file). Default: standard error.
    std::function<void(const std::string& line)> report;
    // What vblanks and frame notifications follow; null: the steady clock.
    std::shared_ptr<Clock> clock;

    static DriverOptions FromEnvironment();
    // ZVAPI_SIM_STATE, else the system's usual place (DefaultStatePath), else nothing.
    static std::string ResolveStatePath(const Env& env);
};

}  // namespace sim
