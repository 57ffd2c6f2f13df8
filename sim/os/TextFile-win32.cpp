#include "sim/os/TextFile.h"

#include "sim/os/WindowsError.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace sim {
namespace {

// Closes the handle however the read ends.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

TextFileProblem FromLastError() {
    DWORD error = GetLastError();
    return {IsMissingFileError(error), WindowsErrorText(error)};
}

TextFileProblem TooLarge(size_t maxBytes) {
    return {false, "larger than " + std::to_string(maxBytes) + " bytes"};
}

}  // namespace

std::optional<TextFileProblem> ReadTextFile(const std::string& path, size_t maxBytes, std::string& text) {
    text.clear();
    // A folder cannot be opened as a file; said as the Linux build says it.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return TextFileProblem{false, std::strerror(EISDIR)};
    }
    FileHandle file{CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) {
        return FromLastError();
    }
    // Devices (NUL, CON, COM1) and pipes are refused before anything is read.
    if (GetFileType(file.handle) != FILE_TYPE_DISK) {
        return TextFileProblem{false, "not a regular file"};
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.handle, &size)) {
        return FromLastError();
    }
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        return TooLarge(maxBytes);
    }
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.handle, buffer, sizeof buffer, &n, nullptr)) {
            return FromLastError();
        }
        if (n == 0) {
            return std::nullopt;
        }
        text.append(buffer, n);
        // The file may have grown since it was measured.
        if (text.size() > maxBytes) {
            text.clear();
            return TooLarge(maxBytes);
        }
    }
}

}  // namespace sim
