// Sleep and the monotonic clocks. QueryPerformanceCounter counts nanoseconds of CLOCK_MONOTONIC.
#include <windows.h>

#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

long long NanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
}  // namespace

EXTERN_C void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == INFINITE) {
        // INFINITE is the largest DWORD, which taken as a number would end the sleep after about
        // 49.7 days.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

EXTERN_C ULONGLONG WINAPI GetTickCount64(void) {
    // Rounds down to whole milliseconds: 1,999,999 ns gives 1.
    return static_cast<ULONGLONG>(NanosecondsNow() / 1000000);
}

EXTERN_C BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    count->QuadPart = NanosecondsNow();
    return TRUE;
}

EXTERN_C BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    // Must match the unit of QueryPerformanceCounter: callers divide a difference of counts by
    // this to get seconds, so 500,000,000 counts are 0.5 s.
    frequency->QuadPart = 1000000000;
    return TRUE;
}
