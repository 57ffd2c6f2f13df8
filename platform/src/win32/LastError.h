// Helpers for Win32 entry points that report failure through GetLastError.
#pragma once

#include <windows.h>

namespace sw {

// Sets the thread's last error and returns `result`, for one-line failure returns.
template <typename T>
T FailWith(DWORD error, T result) {
    SetLastError(error);
    return result;
}

}  // namespace sw
