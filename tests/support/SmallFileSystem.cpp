#include "support/SmallFileSystem.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

namespace vrdtest {

SmallFileSystem::SmallFileSystem(size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("vrdtest-small", m_dir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
        m_mounted = true;
    } else {
        m_reason = std::string("cannot mount a small tmpfs to fill (needs root): ") + std::strerror(errno);
    }
}

SmallFileSystem::~SmallFileSystem() {
    // Detached even if a file on it is still open somewhere, so the folder itself can go.
    if (m_mounted)
        umount2(m_dir.path().c_str(), MNT_DETACH);
}

uint64_t SmallFileSystem::capacity() const {
    struct statvfs info;
    return statvfs(m_dir.path().c_str(), &info) == 0 ? uint64_t(info.f_blocks) * info.f_frsize : 0;
}

}  // namespace vrdtest
