#include "sim/trace/TraceFile.h"

#include "sim/os/WindowsError.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace sim {

FILE* OpenRegularForAppend(const std::string& path, std::string& error) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = std::strerror(EISDIR);
        return nullptr;
    }
    // Append-only access: every write lands at the end, whoever else appends to the file.
    HANDLE handle =
        CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = WindowsErrorText(GetLastError());
        return nullptr;
    }
    // Devices (NUL, CON, COM1) and pipes are not traced to.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = "not a regular file";
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_WRONLY);
    if (fd < 0) {
        error = "cannot open the file as a stream";
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "a");
    if (!file) {
        error = std::strerror(errno);
        _close(fd);  // closes the handle too
    }
    return file;
}

}  // namespace sim
