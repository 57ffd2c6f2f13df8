#include "sim/driver/ProcessDriver.h"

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
// The driver AbandonProcessDriver set aside. Never destroyed: its destructor would stop threads that
// are already gone and take locks one of them may have died holding. The process's end takes it.
std::shared_ptr<Driver>* g_abandoned = nullptr;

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
    // Without the lock: no other thread is left, and one may have ended holding it.
    g_process.abandoned = true;
    g_process.unloading = true;
    g_abandoned = new std::shared_ptr<Driver>(std::move(g_process.driver));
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
