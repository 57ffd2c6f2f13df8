// CRC-32 as in zlib, PNG and Ethernet (reflected polynomial 0xEDB88320); the scan-out checksums.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// Continues `crc` (0 to start) over `size` bytes: Crc32(Crc32(0, a), b) is the CRC of a then b.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

}  // namespace sim
