/*
 * Computes a CRC-32 over a buffer, eight bytes at a time through tables built at compile time,
 * then byte by byte for the tail. The value is inverted on entry and again on return, so a caller
 * can start from 0 and feed one call's result into the next to checksum data in pieces.
 */
#include "Crc32.h"

#include <array>
#include <cstring>

namespace sim {
namespace {

// Eight tables, so the loop takes eight bytes per step: a frame is checked at every vblank while
// tracing is on.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        tables[0][i] = crc;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (size_t t = 1; t < 8; ++t) {
            // Table t holds the effect of a byte followed by t zero bytes, so each table is built
            // from the one before it.
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
        }
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (; size >= 8; size -= 8, bytes += 8) {
        uint32_t low = 0, high = 0;
        std::memcpy(&low, bytes, 4);  // little-endian host
        std::memcpy(&high, bytes + 4, 4);
        low ^= crc;
        // The first byte has seven more after it in this step and so uses table 7; the eighth has
        // none and uses table 0.
        crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
              kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
              kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    }
    for (; size > 0; --size, ++bytes) {
        crc = (crc >> 8) ^ kTables[0][(crc ^ *bytes) & 0xFF];
    }
    return ~crc;
}

}  // namespace sim
