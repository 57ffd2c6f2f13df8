#include "sim/driver/OperationTable.h"

#include "sim/config/Operation.h"
#include "sim/driver/ProcessDriver.h"
#include "sim/driver/Status.h"

#include <array>

namespace sim {
namespace {

// The exported function for a driver operation: it runs the operation on the process-wide driver.
template <auto Method>
struct Export;

template <typename... Params, ZvStatus (Driver::*Method)(Params...)>
struct Export<Method> {
    static ZvStatus Call(Params... args) {
        std::shared_ptr<Driver> driver = ProcessDriver();
        return driver ? ((*driver).*Method)(args...) : kStatusError;
    }
};

// Each entry is converted to the operation's pointer type first, so a driver member whose signature
// drifts from the list does not compile.
const std::array<void*, kOpCount> kOperations = {
#define ZVAPI_EXPORT(identifier, value, name, Method, parameters, arguments) \
    reinterpret_cast<void*>(PFN_##name(&Export<&Driver::Method>::Call)),
    ZVAPI_OPERATIONS(ZVAPI_EXPORT)
#undef ZVAPI_EXPORT
};

}  // namespace

void* LookupOperation(uint32_t id) {
    std::optional<Op> op = OpFromId(id);
    return op ? kOperations[static_cast<size_t>(*op)] : nullptr;
}

}  // namespace sim
