#include "sim/state/StateFileLock.h"

#include "sim/os/WindowsError.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace sim {

// The lock file is held through a C runtime descriptor (the header's m_fd), whose closing closes the
// handle and so lets the lock go.
StateFileLock::StateFileLock(const std::string& statePath) {
    std::string path = statePath + ".lock";
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = path + ": " + WindowsErrorText(GetLastError());
        return;
    }
    OVERLAPPED whole = {};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        m_error = path + ": " + WindowsErrorText(GetLastError());
        CloseHandle(handle);
        return;
    }
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR);
    if (m_fd < 0) {
        m_error = path + ": cannot keep the lock file open";
        CloseHandle(handle);  // lets the lock go
    }
}

StateFileLock::~StateFileLock() {
    if (m_fd >= 0) {
        _close(m_fd);  // closes the handle, which lets the lock go
    }
}

}  // namespace sim
