/*
 * Takes the id from GetCurrentProcessId, whose DWORD fits uint32_t exactly.
 */
#include "sim/os/ProcessId.h"

#include <windows.h>

namespace sim {

uint32_t ProcessId() {
    return uint32_t(GetCurrentProcessId());
}

}  // namespace sim
