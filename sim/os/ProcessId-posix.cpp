// The process id that names the state file's temporary copy; kept apart from the adapter code so
// the state-file parser builds on its own (fuzzers).
#include "sim/driver/Port.h"

#include <unistd.h>

namespace sim {

uint32_t PortProcessId() {
    return uint32_t(::getpid());
}

}  // namespace sim
