/*
 * Checks the path before opening it and the descriptor afterwards, then wraps the descriptor in a
 * stream that the caller must close.
 */
#include "sim/trace/TraceFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

FILE* OpenRegularForAppend(const std::string& path, std::string& error) {
    // Looked at first: opening a FIFO without a reader fails with a message that would hide why.
    struct stat existing = {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = S_ISDIR(existing.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return nullptr;
    }
    // Without O_NONBLOCK, a FIFO put here after the check would block the open until a reader
    // came.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info = {};
    // Asks about the file really opened, since the path may have changed since the first look.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "a");
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

}  // namespace sim
