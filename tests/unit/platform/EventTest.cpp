// Events, waits, handles, threads and the thread-local last error.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The two results come from back-to-back waits on the same event, so the second one shows whether
// the first used up the signal.
struct ResetCase {
    const char* name;
    BOOL manualReset;
    BOOL initialState;
    bool setBeforeWaits;
    DWORD firstWait;
    DWORD secondWait;
};

class EventResetModes : public testing::TestWithParam<ResetCase> {};

TEST_P(EventResetModes, TwoZeroTimeoutWaitsSeeTheDocumentedState) {
    const ResetCase& c = GetParam();
    HANDLE event = CreateEventW(nullptr, c.manualReset, c.initialState, nullptr);
    ASSERT_NE(event, nullptr);
    if (c.setBeforeWaits) {
        ASSERT_TRUE(SetEvent(event));
    }
    // A zero timeout polls the state without blocking. For an auto-reset event a successful poll
    // also clears the signal: after one SetEvent the first wait gives WAIT_OBJECT_0 and the second
    // WAIT_TIMEOUT.
    EXPECT_EQ(WaitForSingleObject(event, 0), c.firstWait);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait);
    EXPECT_TRUE(CloseHandle(event));
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventResetModes,
    testing::Values(ResetCase{"ManualStaysSignalled", TRUE, FALSE, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
                    ResetCase{"ManualInitiallySignalled", TRUE, TRUE, false, WAIT_OBJECT_0, WAIT_OBJECT_0},
                    ResetCase{"AutoResetsAfterOneWait", FALSE, FALSE, true, WAIT_OBJECT_0, WAIT_TIMEOUT},
                    ResetCase{"AutoInitiallySignalled", FALSE, TRUE, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
                    ResetCase{"UnsignalledTimesOut", TRUE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT}),
    [](const testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

TEST(Events, ResetClearsAManualEvent) {
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, TimedWaitDoesNotReturnEarly) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    EXPECT_GE(Clock::now() - start, 50ms);
    CloseHandle(event);
}

TEST(Events, InfiniteWaitWakesWhenAnotherThreadSets) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The sleep normally lets the main thread block first. If it has not, the auto-reset event
    // stays signalled until a wait takes it, so the outcome is the same.
    std::thread setter([event] {
        std::this_thread::sleep_for(20ms);
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    // The wait can return while SetEvent is still finishing on the other thread, so join before
    // closing the handle.
    setter.join();
    CloseHandle(event);
}

TEST(Events, AutoResetSetReleasesExactlyOneWaiter) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> released{0};
    auto waiter = [&] {
        // The finite timeout lets the waiter that gets no signal finish; with INFINITE its join
        // would hang.
        if (WaitForSingleObject(event, 300) == WAIT_OBJECT_0)
            ++released;
    };
    std::thread a(waiter), b(waiter);
    // Gives both threads time to block, so that the single SetEvent has two waiters to choose
    // from.
    std::this_thread::sleep_for(30ms);
    SetEvent(event);
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 1);
    CloseHandle(event);
}

TEST(Handles, BadOrClosedHandlesFailWithInvalidHandle) {
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    // Null, the all-ones value, a handle already closed and a number no call here returned. The
    // loop creates no handles, so the closed value cannot come back into use through it. The error
    // is cleared before each call, so every failure has to set its own code.
    for (HANDLE bad : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, closed, reinterpret_cast<HANDLE>(0x7)}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST(Handles, EachEventGetsItsOwnHandle) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(a, b);
    // If the two handles shared one event, the poll of b would see this signal.
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Threads, HandleIsSignalledWhenTheThreadReturns) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Lives on the test's stack and is used by the thread, so the test must not return before the
    // thread has ended. The infinite wait on the thread handle below ensures that on the normal
    // path.
    struct Shared {
        HANDLE release;
        std::atomic<DWORD> seenId{0};
    } shared{release};
    DWORD id = 0;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            s->seenId = GetCurrentThreadId();
            WaitForSingleObject(s->release, INFINITE);
            return 7;
        },
        &shared, 0, &id);
    ASSERT_NE(thread, nullptr);
    // The thread cannot return before release is set, so its handle has to stay unsignalled here.
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(shared.seenId.load(), id);
    EXPECT_NE(id, GetCurrentThreadId());
    // A thread's handle is not an event.
    EXPECT_FALSE(SetEvent(thread));
    CloseHandle(thread);
    CloseHandle(release);
}

TEST(LastError, IsPerThread) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    // Starts at a value other than ERROR_SUCCESS, so the check passes only if the new thread
    // really stored its own, still clean, last error.
    DWORD seenOnOtherThread = 1;
    std::thread other([&] {
        seenOnOtherThread = GetLastError();
        SetLastError(ERROR_PROC_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(seenOnOtherThread, ERROR_SUCCESS);
    // The other thread's ERROR_PROC_NOT_FOUND must not have replaced this thread's value.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Clocks, AreMonotonicAndAgreeOnElapsedTime) {
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);
    // Read before the counter and again after it, so the tick count's span encloses the counter's.
    ULONGLONG ticksBefore = GetTickCount64();
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(30);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // Converts 30 ms to counter ticks: at 10,000,000 ticks a second that is 300,000.
    EXPECT_GE(after.QuadPart - before.QuadPart, frequency.QuadPart * 30 / 1000);
    EXPECT_GE(GetTickCount64() - ticksBefore, 30u);
}

}  // namespace
