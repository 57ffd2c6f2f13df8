#include "display/DisplayPause.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

std::atomic<bool> g_displayPaused{false};

namespace {

// Only for waking the resting worker: the flag itself is read and written without the lock.
std::mutex g_pauseMutex;
std::condition_variable g_pauseLifted;

}  // namespace

void setDisplayPaused(bool paused) {
    {
        // Written under the lock so a worker about to rest cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(g_pauseMutex);
        g_displayPaused = paused;
    }
    if (!paused)
        g_pauseLifted.notify_all();
}

void waitWhileDisplayPaused(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(g_pauseMutex);
    g_pauseLifted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !g_displayPaused; });
}
