/*
 * Finds the kept runs of a key, or recycles the least recently used slot, and picks the run by the
 * start's remainder.
 */
#include "gpu/ColumnRuns.h"

namespace sw {

ColumnRun& ColumnRuns::For(const ColumnKey& key, int64_t lo) {
    if (m_kept.empty())
        m_kept.resize(kKeysKept);
    KeyRuns* pick = &m_kept[0];
    for (KeyRuns& entry : m_kept) {
        if (entry.lastUse != 0 && entry.key == key) {
            pick = &entry;
            break;
        }
        if (entry.lastUse < pick->lastUse)
            pick = &entry;
    }
    if (pick->lastUse == 0 || !(pick->key == key)) {
        pick->key = key;
        // Emptied runs keep the capacity of their vectors.
        for (ColumnRun& run : pick->runs) run.end = run.lo;
    }
    pick->lastUse = ++m_uses;
    constexpr int64_t n = SW_PIXEL_BATCH;
    // % takes the sign of lo; if n were 8, lo = -3 would give -3, then (-3 + 8) % 8 = 5.
    return pick->runs[static_cast<std::size_t>(((lo % n) + n) % n)];
}

}  // namespace sw
