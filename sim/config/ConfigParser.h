// Reads a configuration file (the keys of Config.h) strictly: a wrong type, an unknown key or value
// and an out-of-range index are errors that name the JSON path of the fault.
#pragma once

#include "sim/config/Config.h"
#include "sim/config/ConfigError.h"

#include <string>
#include <string_view>

namespace sim {

// Far more than any configuration needs (a 32 KB EDID is 64 KB of hex).
constexpr size_t kMaxConfigBytes = 4u << 20;

Config ParseConfig(std::string_view text);
Config LoadConfigFile(const std::string& path);

}  // namespace sim
