#include "present/ConsoleStop.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> g_stopRequested{false};  // Ctrl-C or a termination request
std::atomic<bool> g_waitEnded{false};      // the console's reads end at once: a stop, or the worker's end
std::atomic<bool> g_stopSeen{false};       // the console has left its read because of either
std::atomic<bool> g_consoleReading{false};
std::atomic<HANDLE> g_consoleThread{nullptr};
int g_scopeDepth = 0;  // touched by the console's thread only

constexpr DWORD kCancelRetryMs = 20;

// The read may not have begun when the request comes, or may begin just after a cancel: cancel
// again until the console shows it has seen the request. `whileReading`: give up as soon as the
// console is not in a read, for a caller the console may be about to join (it sees g_waitEnded before
// its next read).
void cancelConsoleRead(bool whileReading) {
    while (!g_stopSeen && (!whileReading || g_consoleReading)) {
        const HANDLE thread = g_consoleThread;
        if (g_consoleReading && thread != nullptr)
            CancelSynchronousIo(thread);
        Sleep(kCancelRetryMs);
    }
}

BOOL WINAPI onConsoleControl(DWORD ctrlType) {
    // A second request finds the first still being handled: the default handler ends the process.
    if (g_stopRequested.exchange(true))
        return FALSE;
    g_waitEnded = true;
    cancelConsoleRead(false);
    if (ctrlType == CTRL_CLOSE_EVENT || ctrlType == CTRL_LOGOFF_EVENT || ctrlType == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process once this returns: hold it while the test gives everything back
        // and the process ends on its own.
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

ConsoleStopScope::ConsoleStopScope() {
    if (g_scopeDepth++ > 0)
        return;
    g_consoleThread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
    // Without the handler Ctrl-C keeps its default: the process ends at once.
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

ConsoleStopScope::~ConsoleStopScope() {
    if (--g_scopeDepth > 0)
        return;
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    const HANDLE thread = g_consoleThread.exchange(nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
}

bool consoleStopRequested() {
    return g_stopRequested;
}

void endConsoleWait() {
    g_waitEnded = true;
    cancelConsoleRead(true);
}

CancellableConsoleRead::CancellableConsoleRead() {
    g_consoleReading = true;
}

CancellableConsoleRead::~CancellableConsoleRead() {
    g_consoleReading = false;
}

bool CancellableConsoleRead::stopRequested() const {
    if (!g_waitEnded)
        return false;
    g_stopSeen = true;
    return true;
}
