#include "sim/os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sim {

void LowerThisThreadsPriority() {
    // On Linux a nice value set for a thread id applies to that thread alone. Failing leaves it as is.
    (void)setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
}

}  // namespace sim
