#include "win32/Event.h"

#include <chrono>

namespace sw {

void Event::Set() {
    // Notified under the lock: a woken waiter may close the last handle and free the event.
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    // An auto-reset event releases one waiter; the others keep waiting.
    if (m_manualReset) {
        m_changed.notify_all();
    } else {
        m_changed.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

DWORD Event::Wait(DWORD milliseconds) {
    std::unique_lock lock(m_mutex);
    auto isSignalled = [this] { return m_signalled; };
    if (milliseconds == INFINITE) {
        m_changed.wait(lock, isSignalled);
    } else {
        // An absolute deadline so spurious wake-ups do not stretch the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        if (!m_changed.wait_until(lock, deadline, isSignalled))
            return WAIT_TIMEOUT;
    }
    if (!m_manualReset)
        m_signalled = false;
    return WAIT_OBJECT_0;
}

}  // namespace sw
