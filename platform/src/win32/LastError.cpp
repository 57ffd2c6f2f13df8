/*
 * Keeps one error code per thread, so threads don't overwrite each other's.
 */
#include <windows.h>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

EXTERN_C DWORD WINAPI GetLastError(void) {
    return t_lastError;
}

EXTERN_C void WINAPI SetLastError(DWORD error) {
    t_lastError = error;
}
