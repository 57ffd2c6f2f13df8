// A file that shrinks while it is mapped makes every read of a page past its new end raise SIGBUS.
// Guarded mappings turn that into a flag instead: the bus error handler puts zero pages over the
// rest of the mapping and raises the mapping's flag, the read goes on, and the decoder that finds
// the flag raised fails with a read error, as reading a shortened file on Windows does.
#pragma once

#include <atomic>
#include <cstddef>

namespace sw::wic {

// Starts guarding [begin, begin + size); `cut` is raised when a read of it hit the file's end.
// False when too many mappings are guarded already (the caller must not map then).
bool GuardMapping(const void* begin, size_t size, std::atomic<bool>* cut);
// Before the mapping is unmapped.
void UnguardMapping(const void* begin);

}  // namespace sw::wic
