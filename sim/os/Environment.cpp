/*
 * Copies the getenv result into a string, so callers hold no pointer into the environment.
 */
#include "sim/os/Environment.h"

#include <cstdlib>

namespace sim {

std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace sim
