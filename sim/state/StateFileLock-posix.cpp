/*
 * Takes an exclusive flock on the companion file in the constructor and holds it until the
 * descriptor closes in the destructor.
 */
#include "sim/state/StateFileLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sim {

StateFileLock::StateFileLock(const std::string& statePath) {
    std::string path = statePath + ".lock";
    // A program started by exec must not inherit the descriptor, or its copy would keep the lock
    // held.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_error = path + ": " + std::strerror(errno);
        return;
    }
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_error = path + ": " + std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
    }
}

StateFileLock::~StateFileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);  // lets the lock go
    }
}

}  // namespace sim
