/*
 * Settles a call's final status and writes it out with the collected arguments.
 */
#include "sim/driver/CallTrace.h"

#include "sim/driver/Status.h"

namespace sim {

ZvStatus CallTrace::Finish(ZvStatus status) {
    // The warning is applied before the line is written, so trace and caller get the same status;
    // errors are kept.
    if (status == kStatusOk && m_warning) {
        status = *m_warning;
    }
    if (m_trace.Enabled()) {
        nlohmann::ordered_json line;
        line["op"] = Describe(m_op).name;
        line["status"] = status;
        for (const auto& item : m_args.items()) {
            line[item.key()] = item.value();
        }
        m_trace.Write(line);
    }
    return status;
}

}  // namespace sim
