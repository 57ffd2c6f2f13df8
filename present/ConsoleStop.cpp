#include "present/ConsoleStop.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_stopSeen{false};  // the console has left its read because of the stop
std::atomic<bool> g_consoleReading{false};
std::atomic<HANDLE> g_consoleThread{nullptr};
int g_scopeDepth = 0;  // touched by the console's thread only

constexpr DWORD kCancelRetryMs = 20;

// The read may not have begun when the request comes, or may begin just after a cancel: cancel
// again until the console shows it has seen the request.
void cancelConsoleRead() {
    while (!g_stopSeen) {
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
    cancelConsoleRead();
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

CancellableConsoleRead::CancellableConsoleRead() {
    g_consoleReading = true;
}

CancellableConsoleRead::~CancellableConsoleRead() {
    g_consoleReading = false;
}

bool CancellableConsoleRead::stopRequested() const {
    if (!g_stopRequested)
        return false;
    g_stopSeen = true;
    return true;
}
