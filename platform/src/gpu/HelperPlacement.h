// Where a sleeping helper of the software GPU wakes. Linux puts a woken thread on an idle core if it
// sees one at that moment, else beside the thread that woke it; a core that goes idle a little later
// seldom takes it over before the next scheduler tick (4 ms at 250 Hz). On two cores, with the driver's
// scan-out checksum on the other one at each vblank, the helper then waited behind the queue thread
// for the whole of a frame's draw, which took twice as long. A helper still waiting some way into a job
// therefore has the caller's core left out of its cores, which moves it to another at once, and takes
// its own set back as soon as it runs.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <atomic>

namespace sw {

class HelperPlacement {
  public:
    // On the helper, before its first wait: what it may run on, and its thread id.
    void Register();
    // On the job's caller: keeps the helper off the core the caller runs on, when it may run on
    // another. Does nothing before Register.
    void AvoidCallersCore();
    // On the helper once it runs again: its own cores back, if they were narrowed.
    void Restore();

  private:
    pid_t m_tid = 0;
    cpu_set_t m_own{};
    std::atomic<bool> m_narrowed{false};
};

}  // namespace sw
