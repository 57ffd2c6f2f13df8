#include "sim/os/TextFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

// Closes the descriptor however the read ends.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

TextFileProblem FromErrno(int error) {
    return {error == ENOENT, std::strerror(error)};
}

}  // namespace

std::optional<TextFileProblem> ReadTextFile(const std::string& path, size_t maxBytes, std::string& text) {
    text.clear();
    // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting for one; the
    // type is checked before anything is read.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        return FromErrno(errno);
    }
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0) {
        return FromErrno(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return FromErrno(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return TextFileProblem{false, "not a regular file"};
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return TextFileProblem{false, "larger than " + std::to_string(maxBytes) + " bytes"};
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return FromErrno(errno);
        }
        if (n == 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
        // The file may have grown since it was measured.
        if (text.size() > maxBytes) {
            text.clear();
            return TextFileProblem{false, "larger than " + std::to_string(maxBytes) + " bytes"};
        }
    }
}

}  // namespace sim
