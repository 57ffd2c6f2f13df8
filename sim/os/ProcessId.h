// This process's id, for the names of temporary files.
#pragma once

#include <cstdint>

namespace sim {

uint32_t ProcessId();

}  // namespace sim
