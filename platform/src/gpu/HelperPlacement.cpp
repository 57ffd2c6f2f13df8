/*
 * Register, run on the helper, saves its core set and thread id; the caller narrows the set
 * through that id, and the helper later restores it from the saved copy.
 */
#include "gpu/HelperPlacement.h"

#include <unistd.h>

namespace sw {

void HelperPlacement::Register() {
    CPU_ZERO(&m_own);
    if (sched_getaffinity(0, sizeof m_own, &m_own) == 0)
        m_tid = gettid();
}

void HelperPlacement::AvoidCallersCore() {
    const int core = sched_getcpu();
    // On a single allowed core, removing it would leave an empty set.
    if (m_tid == 0 || core < 0 || !CPU_ISSET(core, &m_own) || CPU_COUNT(&m_own) < 2)
        return;
    cpu_set_t others = m_own;
    CPU_CLR(core, &others);
    if (sched_setaffinity(m_tid, sizeof others, &others) == 0)
        m_narrowed.store(true, std::memory_order_relaxed);
}

void HelperPlacement::Restore() {
    if (m_narrowed.exchange(false, std::memory_order_relaxed))
        (void)sched_setaffinity(0, sizeof m_own, &m_own);
}

}  // namespace sw
