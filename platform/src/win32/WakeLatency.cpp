// Windows raises a thread whose wait has just ended above the threads that keep running, for a moment:
// a renderer woken by a vblank event runs at once even when the machine is busy, and still gets only
// its share over time. The nearest thing Linux gives an ordinary process is a short time slice: its
// scheduler runs the task with the earliest virtual deadline first, and a short slice gives a thread
// that wakes an early one, without a larger share of the processor. The library sets it for the thread
// that loads it (the process's first thread), and every thread created after inherits it: the
// renderer, the software GPU's threads and the driver's. Kernels without such slices ignore it.
#include "win32/ThreadSlice.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using sw::SchedAttr;

__attribute__((constructor)) void ShortenWakeLatency() {
    SchedAttr attr{};
    attr.size = sizeof attr;
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.policy != SCHED_OTHER)
        return;  // a real-time or idle policy was chosen on purpose: left alone
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtime = sw::kThreadSliceNs;
    (void)syscall(SYS_sched_setattr, 0, &attr, 0);
}

}  // namespace
