/*
 * Picks a fill loop by texel size and mask: a full mask on 4- or 8-byte texels stores without
 * reading the target, while a partial one reads each texel back to keep its other bits.
 */
#include "gpu/TexelFill.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace sw {
namespace {

// With mask 0x00FFFFFF, a target of 0x11223344 and a texel of 0xAABBCCDD give 0x11BBCCDD.
template <typename T>
void FillMasked(uint8_t* dst, uint32_t count, const uint8_t* texel, uint64_t maskBits) {
    T value;
    std::memcpy(&value, texel, sizeof(T));
    // `dst` has to be aligned for T, whereas `texel` is copied bytewise and need not be.
    T* out = reinterpret_cast<T*>(dst);
    const T mask = static_cast<T>(maskBits);
    const T bits = value & mask;
    for (uint32_t i = 0; i < count; ++i) out[i] = (out[i] & ~mask) | bits;
}

}  // namespace

void FillTexels(uint8_t* dst, uint32_t bytesPerTexel, uint32_t count, const uint8_t* texel, uint64_t maskBits,
                uint64_t fullBits) {
    const bool full = maskBits == fullBits;
    if (bytesPerTexel == 4) {
        if (full) {
            // wchar_t is 32 bits here, and the C library's wmemset is as fast as its memset.
            static_assert(sizeof(wchar_t) == 4);
            uint32_t value;
            std::memcpy(&value, texel, 4);
            std::wmemset(reinterpret_cast<wchar_t*>(dst), static_cast<wchar_t>(value), count);
        } else {
            FillMasked<uint32_t>(dst, count, texel, maskBits);
        }
    } else if (bytesPerTexel == 8) {
        if (full) {
            uint64_t value;
            std::memcpy(&value, texel, 8);
            std::fill_n(reinterpret_cast<uint64_t*>(dst), count, value);
        } else {
            FillMasked<uint64_t>(dst, count, texel, maskBits);
        }
    } else {
        // Every size but 4 and 8 is stepped as 16 bytes; mask 0b0101 writes bytes 0-3 and 8-11.
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t c = 0; c < 4; ++c) {
                if (maskBits >> c & 1)
                    std::memcpy(dst + i * 16 + c * 4, texel + c * 4, 4);
            }
        }
    }
}

}  // namespace sw
