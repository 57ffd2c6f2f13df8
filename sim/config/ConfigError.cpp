/*
 * Keeps the place of an error apart from its message, so what() holds the message alone until Line
 * joins them.
 */
#include "sim/config/ConfigError.h"

namespace sim {

ConfigError::ConfigError(std::string where, const std::string& message)
    : std::runtime_error(message), m_where(std::move(where)) {}

std::string ConfigError::Line(const std::string& file) const {
    std::string line = "zvapi-sim: " + file + ": ";
    // Without a place, its separator is left out too.
    if (!m_where.empty()) {
        line += m_where + ": ";
    }
    return line + what();
}

}  // namespace sim
