/*
 * Moves the calling thread to THREAD_PRIORITY_LOWEST; a failed call is ignored.
 */
#include "sim/os/ThreadPriority.h"

#include <windows.h>

namespace sim {

void LowerThisThreadsPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

}  // namespace sim
