// SetConsoleCtrlHandler for Linux: SIGINT stands for Ctrl-C and SIGTERM for Ctrl-Break. The signal
// handler only writes the signal's number into a pipe; a watcher thread reads it and, as Windows does,
// runs the registered handlers on a new thread, most recently added first, until one returns TRUE.
// When none does, the process ends at once, as the signal would have ended it.
#include "win32/ConsoleControl.h"
#include "win32/LastError.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<PHANDLER_ROUTINE> g_handlers;  // in the order they were added
bool g_ignoreCtrlC = false;                // SetConsoleCtrlHandler(NULL, TRUE)
int g_signalPipe[2] = {-1, -1};
std::atomic<int> g_lastSignal{0};  // the console signal last handed to the handlers

void OnSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Async-signal-safe; a full pipe loses a request that the pending ones already make.
    if (write(g_signalPipe[1], &byte, 1) < 0) {
    }
    errno = savedErrno;
}

}  // namespace

namespace sw {

[[noreturn]] void EndAtOnce(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);  // only if the default action did not end the process
}

int LastConsoleSignal() {
    return g_lastSignal;
}

}  // namespace sw

namespace {

using sw::EndAtOnce;

void Dispatch(int signalNumber) {
    const DWORD type = signalNumber == SIGINT ? CTRL_C_EVENT : CTRL_BREAK_EVENT;
    std::vector<PHANDLER_ROUTINE> handlers;
    {
        std::lock_guard lock(g_mutex);
        if (type == CTRL_C_EVENT && g_ignoreCtrlC)
            return;
        handlers = g_handlers;
    }
    g_lastSignal = signalNumber;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if ((*it)(type))
            return;
    }
    EndAtOnce(signalNumber);
}

void Watch() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(g_signalPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        const int signalNumber = byte;
        try {
            // A handler may block (a close event waits for the process to end); the next event still
            // gets its own thread.
            std::thread(Dispatch, signalNumber).detach();
        } catch (const std::system_error&) {
            EndAtOnce(signalNumber);
        }
    }
}

bool StartWatching() {
    if (pipe2(g_signalPipe, O_CLOEXEC) != 0)
        return false;
    std::thread(Watch).detach();
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // other threads' system calls carry on
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

}  // namespace

EXTERN_C BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    static const bool watching = StartWatching();
    if (!watching)
        return sw::FailWith(ERROR_NOT_ENOUGH_MEMORY, FALSE);
    std::lock_guard lock(g_mutex);
    if (handler == nullptr) {
        g_ignoreCtrlC = add != FALSE;
        return TRUE;
    }
    if (add) {
        g_handlers.push_back(handler);
        return TRUE;
    }
    // Removes the most recent registration of that handler.
    auto it = std::find(g_handlers.rbegin(), g_handlers.rend(), handler);
    if (it == g_handlers.rend())
        return sw::FailWith(ERROR_INVALID_PARAMETER, FALSE);
    g_handlers.erase(std::next(it).base());
    return TRUE;
}
