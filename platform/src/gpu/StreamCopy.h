// Block copies to a render target that write its memory without reading it first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sw {

// Copies `bytes` from `from` to `dst`: long blocks with streaming stores where the processor has
// 256-bit vectors (ordinary stores for the ends that are not whole aligned vectors), short ones with
// memcpy. The streamed bytes are visible to other threads like ordinary stores once it returns.
void StreamCopy(const uint8_t* from, size_t bytes, uint8_t* dst);

}  // namespace sw
