// Collects one operation's arguments and outcome and writes its trace line:
// {"t_us":..., "op":"dmGetModes", "status":0, <arguments and outputs>}.
#pragma once

#include "Operation.h"
#include "Trace.h"

#include <optional>

namespace sim {

class CallTrace {
  public:
    CallTrace(Trace& trace, Op op) : m_trace(trace), m_op(op) {}

    template <typename T>
    CallTrace& Arg(const char* name, const T& value) {
        if (m_trace.Enabled()) {
            m_args[name] = value;
        }
        return *this;
    }

    Op op() const { return m_op; }
    // The call answers `warning` where it would have answered 0.
    void WarnOnSuccess(ZvStatus warning) { m_warning = warning; }

    // Writes the line; returns `status` (or the warning for 0) so an operation can end with
    // `return call.Finish(status)`.
    ZvStatus Finish(ZvStatus status);

  private:
    Trace& m_trace;
    Op m_op;
    std::optional<ZvStatus> m_warning;
    nlohmann::ordered_json m_args = nlohmann::ordered_json::object();
};

}  // namespace sim
