// libzvapi64's one export. Everything else in the library is hidden (zvapi64.map).
#include "OperationTable.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) void* zvapi_QueryInterface(uint32_t id) {
    return sim::LookupOperation(id);
}
