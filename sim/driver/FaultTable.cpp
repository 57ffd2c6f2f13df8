/*
 * Calls are numbered from 1 for each operation, under the mutex; the first listed fault that fits
 * wins, and one without a call number fits every call.
 */
#include "sim/driver/FaultTable.h"

namespace sim {

std::optional<ZvStatus> FaultTable::NextCall(Op op) {
    std::lock_guard lock(m_mutex);
    uint32_t call = ++m_calls[static_cast<size_t>(op)];
    for (const FaultConfig& fault : m_faults) {
        if (fault.op == op && (!fault.call || *fault.call == call)) {
            return fault.status;
        }
    }
    return std::nullopt;
}

}  // namespace sim
