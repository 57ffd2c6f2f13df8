#include "sim/ProcessDriver.h"

#include <atomic>
#include <mutex>

namespace sim {
namespace {

struct ProcessState {
    std::mutex mutex;
    std::shared_ptr<Driver> driver;
    bool unloading = false;
    std::atomic<bool> abandoned{false};

    // The driver's event thread is joined here, outside the lock, because a callback running on it
    // may itself be calling into the driver.
    void Detach(ShutdownCause cause) {
        if (abandoned) {
            return;
        }
        std::shared_ptr<Driver> last;
        {
            std::lock_guard lock(mutex);
            unloading = true;
            last = std::move(driver);
        }
        if (last) {
            last->Shutdown(cause);
        }
    }

    // Library unload without a detach notice (a loader other than LoadLibraryW, or normal exit).
    ~ProcessState() { Detach(ShutdownCause::Unload); }
};

ProcessState g_process;

}  // namespace

std::shared_ptr<Driver> ProcessDriver() {
    std::lock_guard lock(g_process.mutex);
    if (!g_process.driver && !g_process.unloading) {
        g_process.driver = std::make_shared<Driver>(DriverOptions::FromEnvironment());
    }
    return g_process.driver;
}

void AttachProcessDriver() {
    std::lock_guard lock(g_process.mutex);
    g_process.unloading = false;
}

void DetachProcessDriver(ShutdownCause cause) {
    g_process.Detach(cause);
}

void AbandonProcessDriver() {
    g_process.abandoned = true;
}

void ReplaceProcessDriver(std::shared_ptr<Driver> driver) {
    std::shared_ptr<Driver> old;
    {
        std::lock_guard lock(g_process.mutex);
        old = std::exchange(g_process.driver, std::move(driver));
    }
    if (old) {
        old->Shutdown();
    }
}

}  // namespace sim
