// The short time slice the platform library gives the process's threads so that a thread woken by an
// event runs at once on a busy machine (what Windows' boost on a completed wait gives).
#include <windows.h>

#include <gtest/gtest.h>

#include "win32/ThreadSlice.h"

#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

uint64_t ThisThreadsSlice() {
    sw::SchedAttr attr{};
    return syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0 ? attr.runtime : ~uint64_t{0};
}

// Slices of the normal policy came with Linux 6.12; older kernels take the call and ignore the slice.
bool KernelHasSlices() {
    utsname name{};
    int major = 0;
    int minor = 0;
    return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
           (major > 6 || (major == 6 && minor >= 12));
}

DWORD WINAPI RecordSlice(void* slice) {
    *static_cast<uint64_t*>(slice) = ThisThreadsSlice();
    return 0;
}

TEST(WakeLatency, EveryThreadOfTheProcessRunsWithTheShortSlice) {
    if (!KernelHasSlices())
        GTEST_SKIP() << "this kernel has no per-thread slices";
    EXPECT_EQ(ThisThreadsSlice(), sw::kThreadSliceNs);  // the first thread, which loaded the library

    uint64_t slice = 0;
    HANDLE thread = CreateThread(nullptr, 0, RecordSlice, &slice, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(slice, sw::kThreadSliceNs);
}

}  // namespace
