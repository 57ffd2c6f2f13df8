#include "win32/Event.h"

#include <chrono>

namespace sw {

void Event::Set() {
    // Notified under the lock: a woken waiter may close the last handle and free the event.
    std::lock_guard lock(mutex_);
    signalled_ = true;
    // An auto-reset event releases one waiter; the others keep waiting.
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

DWORD Event::Wait(DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    auto isSignalled = [this] { return signalled_; };
    if (milliseconds == INFINITE) {
        changed_.wait(lock, isSignalled);
    } else {
        // An absolute deadline so spurious wake-ups do not stretch the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        if (!changed_.wait_until(lock, deadline, isSignalled))
            return WAIT_TIMEOUT;
    }
    if (!manualReset_)
        signalled_ = false;
    return WAIT_OBJECT_0;
}

}  // namespace sw
