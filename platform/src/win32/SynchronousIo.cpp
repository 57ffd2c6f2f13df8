// OpenThread and CancelSynchronousIo for Linux. Cancelling sends the thread a signal whose handler does
// nothing and which is installed without SA_RESTART, so a read or write the thread is blocked in fails
// with EINTR; the C runtime reports that as an error (getchar returns EOF), as a cancelled read is
// reported on Windows. Whether the thread was blocked at all cannot be told here: unlike Windows, the
// call never answers ERROR_NOT_FOUND, so a caller repeats it until the thread shows it has noticed.
#include "win32/HandleTable.h"
#include "win32/LastError.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace {

class OpenedThread : public sw::KernelObject {
  public:
    OpenedThread(pid_t id, DWORD access) : m_id(id), m_access(access) {}
    pid_t Id() const { return m_id; }
    DWORD Access() const { return m_access; }

  private:
    pid_t m_id;
    DWORD m_access;
};

int CancelSignal() {
    return SIGRTMIN + 1;
}

void IgnoreCancel(int) {}

bool InstallCancelHandler() {
    struct sigaction action = {};
    action.sa_handler = IgnoreCancel;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the blocked call returns EINTR
    return sigaction(CancelSignal(), &action, nullptr) == 0;
}

bool SendToThread(pid_t id, int signalNumber) {
    return syscall(SYS_tgkill, getpid(), id, signalNumber) == 0;
}

}  // namespace

EXTERN_C HANDLE WINAPI OpenThread(DWORD desiredAccess, BOOL, DWORD threadId) {
    const pid_t id = static_cast<pid_t>(threadId);
    if (id <= 0 || !SendToThread(id, 0))
        return sw::FailWith(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    return sw::InsertHandle(std::make_shared<OpenedThread>(id, desiredAccess));
}

EXTERN_C BOOL WINAPI CancelSynchronousIo(HANDLE thread) {
    static const bool installed = InstallCancelHandler();
    auto object = sw::LookupHandleAs<OpenedThread>(thread);
    if (!object)
        return sw::FailWith(ERROR_INVALID_HANDLE, FALSE);
    if (!(object->Access() & THREAD_TERMINATE))
        return sw::FailWith(ERROR_ACCESS_DENIED, FALSE);
    if (!installed || !SendToThread(object->Id(), CancelSignal()))
        return sw::FailWith(ERROR_NOT_FOUND, FALSE);
    return TRUE;
}
