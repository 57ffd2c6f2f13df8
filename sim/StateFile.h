// The persisted direct-mode setting: {"enabledVendors": ["0x5a3b", ...]} in a small JSON file that
// outlasts the process, replaced atomically (temporary file, then rename) on every change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class StateFile {
  public:
    // An empty path keeps the setting in memory only.
    explicit StateFile(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // The stored vendors; nothing when no state is stored yet. Throws std::runtime_error saying
    // why a file that exists cannot be used.
    std::optional<std::vector<uint32_t>> Load() const;
    // Creates the folders on the way. Returns why it failed, or nothing.
    std::optional<std::string> Save(const std::vector<uint32_t>& vendors) const;

  private:
    std::string m_path;
};

}  // namespace sim
