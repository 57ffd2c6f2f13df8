// The driver behind the library's export: created from the environment on the first call, shut
// down when the library is unloaded (or the process exits).
#pragma once

#include "sim/driver/Driver.h"

#include <memory>

namespace sim {

// The process-wide driver; null once unloading has begun. Callers hold the pointer for the length
// of one call, so a call in flight on another thread keeps the driver alive.
std::shared_ptr<Driver> ProcessDriver();
// DllMain's two notices. Attach lets a library loaded again serve calls again; detach shuts the
// driver down (its summary says whether the process was ending) and later calls fail.
void AttachProcessDriver();
void DetachProcessDriver(ShutdownCause cause);
// The process is ending and its other threads are already gone (Windows: the DLL's process-detach
// notice at process end). A thread cut off mid-call may hold any of the driver's locks, so the driver
// is left as it is: not shut down, no summary written, never destroyed.
void AbandonProcessDriver();
// Puts `driver` in place of the current one (tests); the old one is shut down.
void ReplaceProcessDriver(std::shared_ptr<Driver> driver);

}  // namespace sim
