// The renderers' fatal check of every Direct3D and Win32 result.
#pragma once

#include <windows.h>

// Returns when `hr` is not negative. Otherwise prints
// "Failure result <hr as signed decimal> in function <functionName> at line <line>" on standard error
// and ends the process with ExitProcess and a failure status; nothing catches or recovers from it.
void CheckHResult(HRESULT hr, const char* functionName, int line);

// The same line for a failure the caller survives: true when `hr` is not negative, else the line is
// printed and the result is false.
bool ReportHResult(HRESULT hr, const char* functionName, int line);
