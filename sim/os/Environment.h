// The process's environment variables.
#pragma once

#include <optional>
#include <string>

namespace sim {

// An environment variable, empty counting as unset.
std::optional<std::string> GetEnv(const char* name);

}  // namespace sim
