// The lock that makes a state-file update one step for every process sharing the file: an
// exclusive lock on a companion file ("<state file>.lock"), which, unlike the state file, is never
// replaced. The only platform-specific part of the state file.
#pragma once

#include <optional>
#include <string>

namespace sim {

class StateFileLock {
  public:
    // Waits for the lock; creates the lock file (not its folder) when needed.
    explicit StateFileLock(const std::string& statePath);
    ~StateFileLock();
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;

    // Why the lock could not be taken, or nothing while it is held.
    const std::optional<std::string>& error() const { return m_error; }

  private:
    int m_fd = -1;
    std::optional<std::string> m_error;
};

}  // namespace sim
