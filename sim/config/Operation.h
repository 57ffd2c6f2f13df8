// The driver's operations: one enumerator per entry of ZVAPI_OPERATIONS, with the name the tool uses
// for it (faults in the configuration and trace lines name operations this way).
#pragma once

#include "zvapi/ZvapiOperations.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace sim {

enum class Op {
#define ZVAPI_OP(identifier, value, name, Method, parameters, arguments) Method,
    ZVAPI_OPERATIONS(ZVAPI_OP)
#undef ZVAPI_OP
};

constexpr size_t kOpCount = ZVAPI_OPERATION_COUNT;

struct OpInfo {
    Op op;
    ZvInterfaceId id;
    const char* name;
};

const OpInfo& Describe(Op op);
std::optional<Op> OpFromName(std::string_view name);
std::optional<Op> OpFromId(uint32_t id);

}  // namespace sim
