/*
 * Takes the id from getpid, a call that cannot fail.
 */
#include "sim/os/ProcessId.h"

#include <unistd.h>

namespace sim {

uint32_t ProcessId() {
    return uint32_t(::getpid());
}

}  // namespace sim
