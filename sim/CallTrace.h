// Collects one operation's arguments and outcome and writes its trace line:
// {"t_us":..., "op":"dmGetModes", "status":0, <arguments and outputs>}.
#pragma once

#include "Operation.h"
#include "Trace.h"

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

    // Writes the line; returns `status` so an operation can end with `return call.Finish(status)`.
    ZvStatus Finish(ZvStatus status);

  private:
    Trace& m_trace;
    Op m_op;
    nlohmann::ordered_json m_args = nlohmann::ordered_json::object();
};

}  // namespace sim
