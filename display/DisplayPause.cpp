#include "display/DisplayPause.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

std::atomic<bool> g_displayPaused{false};

namespace {

std::mutex g_pauseMutex;
std::condition_variable g_pauseLifted;
uint32_t g_pauseReasons = 0;  // PauseReason bits; guarded by g_pauseMutex

}  // namespace

void setPauseReason(PauseReason reason, bool holds) {
    bool lifted = false;
    {
        std::lock_guard<std::mutex> lock(g_pauseMutex);
        const uint32_t bit = static_cast<uint32_t>(reason);
        g_pauseReasons = holds ? (g_pauseReasons | bit) : (g_pauseReasons & ~bit);
        lifted = g_pauseReasons == 0;
        g_displayPaused = !lifted;
    }
    if (lifted)
        g_pauseLifted.notify_all();
}

void waitWhileDisplayPaused(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(g_pauseMutex);
    g_pauseLifted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_pauseReasons == 0; });
}
