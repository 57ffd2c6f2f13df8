#include "sim/config/Operation.h"

namespace sim {
namespace {

// In enumerator order (both come from the same list), so Describe is an index.
constexpr OpInfo kOps[kOpCount] = {
#define ZVAPI_INFO(identifier, value, name, Method, parameters, arguments) {Op::Method, identifier, #name},
    ZVAPI_OPERATIONS(ZVAPI_INFO)
#undef ZVAPI_INFO
};

}  // namespace

const OpInfo& Describe(Op op) {
    return kOps[static_cast<size_t>(op)];
}

std::optional<Op> OpFromName(std::string_view name) {
    for (const OpInfo& info : kOps) {
        if (name == info.name) {
            return info.op;
        }
    }
    return std::nullopt;
}

std::optional<Op> OpFromId(uint32_t id) {
    for (const OpInfo& info : kOps) {
        if (id == info.id) {
            return info.op;
        }
    }
    return std::nullopt;
}

}  // namespace sim
