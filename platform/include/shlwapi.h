// Linux stand-in for <shlwapi.h>: the one path utility the tool calls.
#pragma once

#include <windows.h>

// True when the name is an existing file or folder.
EXTERN_C BOOL WINAPI PathFileExistsW(LPCWSTR path);
