// Windows error codes as the driver's messages show them (Windows build only).
#pragma once

#include <windows.h>

#include <string>

namespace sim {

// The system's text for `error`; a missing file or folder reads as the Linux build's message does.
std::string WindowsErrorText(DWORD error);
// Whether `error` says the file (or a folder on its path) does not exist.
bool IsMissingFileError(DWORD error);

}  // namespace sim
