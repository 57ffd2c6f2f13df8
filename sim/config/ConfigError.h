// A rejected configuration file: where in it, and why.
#pragma once

#include <stdexcept>
#include <string>

namespace sim {

class ConfigError : public std::runtime_error {
  public:
    // `where` is a JSON pointer ("/displays/0/edid"), "byte N" for a syntax error, "top level", or
    // empty when the file could not be read at all.
    ConfigError(std::string where, const std::string& message);

    const std::string& where() const { return m_where; }
    // The one diagnostic line: "zvapi-sim: <file>: <where>: <message>".
    std::string Line(const std::string& file) const;

  private:
    std::string m_where;
};

}  // namespace sim
