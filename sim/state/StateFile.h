// The persisted direct-mode setting: {"enabledVendors": ["0x5a3b", ...]} in a small JSON file that
// outlasts the process, replaced atomically (temporary file, then rename) on every change. Changes
// are read-modify-write under a lock shared by every process, so two processes changing the
// setting at once never lose each other's vendor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class StateFile {
  public:
    // A state file is a few dozen bytes; anything this large is not one.
    static constexpr size_t kMaxBytes = 64 * 1024;

    // An empty path keeps the setting in memory only.
    explicit StateFile(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // The stored vendors; nothing when no state is stored yet. Throws std::runtime_error saying
    // why a file that exists cannot be used.
    std::optional<std::vector<uint32_t>> Load() const;
    // The vendors a state file's text holds; throws std::runtime_error saying why it holds none.
    static std::vector<uint32_t> Parse(std::string_view text);
    // Creates the folders on the way. Returns why it failed, or nothing.
    std::optional<std::string> Save(const std::vector<uint32_t>& vendors) const;

    // Under the lock: reads the stored vendors (`fallback` when none are stored or the file is
    // unusable), lets `change` edit them and saves the result into `saved`. Returns why it failed.
    std::optional<std::string> Update(const std::vector<uint32_t>& fallback,
                                      const std::function<void(std::vector<uint32_t>&)>& change,
                                      std::vector<uint32_t>& saved) const;

  private:
    std::string m_path;
};

}  // namespace sim
