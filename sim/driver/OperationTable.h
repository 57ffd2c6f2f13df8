// Interface identifier -> exported operation, all bound to the process-wide driver.
#pragma once

#include <cstdint>

namespace sim {

// The operation's function pointer, or null for an identifier the driver does not know.
void* LookupOperation(uint32_t id);

}  // namespace sim
