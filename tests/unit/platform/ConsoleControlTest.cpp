// Console control handlers (SIGINT as Ctrl-C, SIGTERM as Ctrl-Break) and cancelling a thread's
// blocking read.
#include <windows.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Call {
    char handler;
    DWORD type;
    DWORD threadId;
};

std::mutex g_mutex;
std::vector<Call> g_calls;

void Record(char handler, DWORD type) {
    std::lock_guard lock(g_mutex);
    g_calls.push_back({handler, type, GetCurrentThreadId()});
}

BOOL WINAPI Declines(DWORD type) {
    Record('d', type);
    return FALSE;
}

BOOL WINAPI Handles(DWORD type) {
    Record('h', type);
    return TRUE;
}

std::vector<Call> WaitForCalls(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(g_mutex);
            if (g_calls.size() >= count)
                return g_calls;
        }
        std::this_thread::sleep_for(5ms);
    }
    std::lock_guard lock(g_mutex);
    return g_calls;
}

struct SignalCase {
    const char* name;
    int signalNumber;
    DWORD type;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleControl : public testing::TestWithParam<SignalCase> {};

// The most recently added handler runs first, on a thread of its own; the first that returns TRUE ends
// the search, so the process carries on.
TEST_P(ConsoleControl, HandlersRunNewestFirstOnAThreadOfTheirOwn) {
    {
        std::lock_guard lock(g_mutex);
        g_calls.clear();
    }
    ASSERT_TRUE(SetConsoleCtrlHandler(Handles, TRUE));
    ASSERT_TRUE(SetConsoleCtrlHandler(Declines, TRUE));
    kill(getpid(), GetParam().signalNumber);
    const std::vector<Call> calls = WaitForCalls(2);
    EXPECT_TRUE(SetConsoleCtrlHandler(Declines, FALSE));
    EXPECT_TRUE(SetConsoleCtrlHandler(Handles, FALSE));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].handler, 'd');
    EXPECT_EQ(calls[1].handler, 'h');
    for (const Call& call : calls) {
        EXPECT_EQ(call.type, GetParam().type);
        EXPECT_NE(call.threadId, GetCurrentThreadId());
    }
    // Removed handlers are gone.
    EXPECT_FALSE(SetConsoleCtrlHandler(Handles, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleControl,
                         testing::Values(SignalCase{"Interrupt", SIGINT, CTRL_C_EVENT},
                                         SignalCase{"Terminate", SIGTERM, CTRL_BREAK_EVENT}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// A read the thread is blocked in fails as interrupted; the caller repeats the cancel until the thread
// shows it has returned, since the read may not have begun at the first one.
TEST(CancelSynchronousIo, EndsABlockingReadOfAnotherThread) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::atomic<DWORD> readerId{0};
    std::atomic<bool> done{false};
    ssize_t result = 0;
    int error = 0;
    std::thread reader([&] {
        readerId = GetCurrentThreadId();
        char byte;
        result = read(fds[0], &byte, 1);
        error = errno;
        done = true;
    });
    while (readerId == 0) std::this_thread::yield();
    HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, readerId);
    ASSERT_NE(thread, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(CancelSynchronousIo(thread));
        std::this_thread::sleep_for(10ms);
    }
    if (!done)
        close(fds[1]);  // let the reader go before failing
    reader.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, EINTR);
    EXPECT_TRUE(CloseHandle(thread));
    close(fds[0]);
    if (done)
        close(fds[1]);
}

TEST(CancelSynchronousIo, RefusesWhatItCannotCancel) {
    HANDLE withoutRight = OpenThread(0, FALSE, GetCurrentThreadId());
    ASSERT_NE(withoutRight, nullptr);
    EXPECT_FALSE(CancelSynchronousIo(withoutRight));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(withoutRight);

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(CancelSynchronousIo(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);

    EXPECT_EQ(OpenThread(THREAD_TERMINATE, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
