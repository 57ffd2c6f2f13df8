#include "sim/scanout/Crc32.h"

#include <isa-l/crc.h>

namespace sim {

// ISA-L's gzip CRC-32 is the zlib one; it folds 64 bytes at a time with carry-less multiplies (512-bit
// ones where the processor has them), so checking a 4K-class frame at every vblank while tracing costs
// about a read of its memory rather than several times that.
uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    if (size == 0)
        return crc;
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

}  // namespace sim
