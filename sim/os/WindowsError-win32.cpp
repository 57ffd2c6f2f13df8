/*
 * Turns a Win32 error code into one line of message text, giving both missing-file codes the C
 * library's ENOENT wording.
 */
#include "sim/os/WindowsError.h"

#include <cerrno>
#include <cstring>

namespace sim {

bool IsMissingFileError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::string WindowsErrorText(DWORD error) {
    if (IsMissingFileError(error)) {
        return std::strerror(ENOENT);
    }
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // FormatMessageA returns 0 when it has no text for a code, leaving text null: the message
    // becomes "error " and the number, and LocalFree does nothing.
    std::string message = length ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    // The system's text ends in ".\r\n"; the driver's messages are one line without it.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

}  // namespace sim
