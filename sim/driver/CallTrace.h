// Collects one operation's arguments and outcome and writes its trace line:
// {"t_us":..., "op":"dmGetModes", "status":0, <arguments and outputs>}.
#pragma once

#include "sim/config/Operation.h"
#include "sim/trace/Trace.h"

#include <optional>
#include <utility>

namespace sim {

// One argument of a call's trace line, by name; a null value is left out of the line.
using TraceArg = std::pair<const char*, nlohmann::ordered_json>;

// A field of a record the caller passed, or null when it passed none.
template <typename Record, typename Field>
nlohmann::ordered_json FieldOf(const Record* record, Field Record::*field) {
    return record ? nlohmann::ordered_json(record->*field) : nlohmann::ordered_json();
}

// What a pointer the caller passed points at, or null for a null pointer.
template <typename T>
nlohmann::ordered_json ValueAt(const T* pointer) {
    return pointer ? nlohmann::ordered_json(*pointer) : nlohmann::ordered_json();
}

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
    // The status that ends the call before it does anything (see Driver::Open), if any.
    void Refuse(ZvStatus status) { m_refusal = status; }
    std::optional<ZvStatus> Refusal() const { return m_refusal; }

    // Writes the line; returns `status` (or the warning for 0) so an operation can end with
    // `return call.Finish(status)`.
    ZvStatus Finish(ZvStatus status);

  private:
    Trace& m_trace;
    Op m_op;
    std::optional<ZvStatus> m_warning;
    std::optional<ZvStatus> m_refusal;
    nlohmann::ordered_json m_args = nlohmann::ordered_json::object();
};

}  // namespace sim
