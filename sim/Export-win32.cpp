// zvapi64.dll's one export (zvapi64.def names it). The driver is shut down by the library's static
// destructors, which run when the DLL gets its process-detach notice.
#include "OperationTable.h"

#include <cstdint>

extern "C" void* zvapi_QueryInterface(uint32_t id) {
    return sim::LookupOperation(id);
}
