#include "render/CheckHResult.h"

#include <cstdio>
#include <cstdlib>

bool ReportHResult(HRESULT hr, const char* functionName, int line) {
    if (hr >= 0)
        return true;
    fprintf(stderr, "Failure result %d in function %s at line %d\n", static_cast<int>(hr), functionName,
            line);
    fflush(stderr);
    return false;
}

void CheckHResult(HRESULT hr, const char* functionName, int line) {
    if (ReportHResult(hr, functionName, line))
        return;
    // Only these two streams: flushing every stream would wait on stdin's lock while the console
    // thread sits in a line read.
    fflush(stdout);
    fflush(stderr);
    // The Windows way: no exit handlers or static destructors run under the threads still going (the
    // console, the driver's callbacks), but the loaded libraries hear that the process ends, so the
    // driver gives back the display and surfaces this process still holds.
    ExitProcess(EXIT_FAILURE);
}
