// The kernel's sched_attr (the C library here has no wrapper for sched_setattr and sched_getattr), for
// the time slice the platform gives the process's threads; see WakeLatency.cpp.
#pragma once

#include <cstdint>

namespace sw {

struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;  // for the normal policy: the slice in nanoseconds (0: the system's)
    uint64_t deadline;
    uint64_t period;
};

// 0.2 ms: several times shorter than the kernel's default, inside the 0.1-100 ms it accepts.
inline constexpr uint64_t kThreadSliceNs = 200'000;

}  // namespace sw
