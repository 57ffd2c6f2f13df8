/*
 * Copies a block with streaming stores when it is long and the processor has the vectors for it,
 * and with memcpy otherwise; the two blocks must not overlap.
 */
#include "gpu/StreamCopy.h"

#include "gpu/TexelGather.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

// Shorter blocks stay in the cache, where a small target is likely to be read again soon.
constexpr size_t kStreamBytes = 1024;

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void StreamCopyAvx2(const uint8_t* from, size_t bytes, uint8_t* dst) {
    // Streaming stores need a 32-byte aligned address. A `dst` 20 bytes past a boundary gives a
    // head of 12; the outer remainder turns 32 into 0 when it is already aligned.
    const size_t head = std::min(bytes, (32 - reinterpret_cast<uintptr_t>(dst) % 32) % 32);
    std::memcpy(dst, from, head);
    size_t i = head;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
    std::memcpy(dst + i, from + i, bytes - i);
    // Streaming stores are weakly ordered, so without the fence a later store could become visible
    // before them.
    _mm_sfence();
}
#endif

}  // namespace

void StreamCopy(const uint8_t* from, size_t bytes, uint8_t* dst) {
#if defined(__x86_64__) || defined(__i386__)
    if (bytes >= kStreamBytes && TexelVectorBits() >= 256)
        return StreamCopyAvx2(from, bytes, dst);
#endif
    std::memcpy(dst, from, bytes);
}

}  // namespace sw
