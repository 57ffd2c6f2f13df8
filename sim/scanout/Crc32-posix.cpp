#include "sim/scanout/Crc32.h"

#include <libdeflate.h>

namespace sim {

// libdeflate's CRC-32 is the zlib one, several times faster than a table loop: a 4K-class frame is
// checked at every vblank while tracing is on.
uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    return libdeflate_crc32(crc, data, size);
}

}  // namespace sim
