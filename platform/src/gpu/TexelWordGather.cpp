/*
 * Reads four-byte texels at given columns and rows into a packed array of words. GatherTexelWords
 * chooses by vector width: Gather16 finishes a whole batch alone, while Gather8 does full groups
 * of eight and leaves the rest to GatherScalar. No path checks positions, so they must be known to
 * lie inside the texture beforehand, and FitsWordOffsets must have held for the vector paths'
 * 32-bit offsets.
 */
#include "gpu/TexelWordGather.h"
#include "gpu/VectorWarnings.h"

#include "gpu/PointSampleSteps16.h"
#include "gpu/TexelGather.h"

#include <climits>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

// The casts widen before multiplying, so large textures don't overflow 32 bits; a negative
// position would turn into a huge offset.
void GatherScalar(const uint8_t* data, uint32_t rowPitch, const int32_t* x, const int32_t* y, uint32_t count,
                  uint32_t* words) {
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&words[i], data + size_t(y[i]) * rowPitch + size_t(x[i]) * 4, 4);
}

#if defined(__x86_64__) || defined(__i386__)
SW_AVX512_CODE_BEGIN
// Sixteen texels at a time; the last few with masked loads, gathers and stores.
__attribute__((target("avx512f"))) void Gather16(const uint8_t* data, uint32_t rowPitch, uint32_t width,
                                                 const int32_t* x, const int32_t* y, uint32_t count,
                                                 uint32_t* words) {
    // The mask covers only the lanes still left, so a short last vector neither reads nor writes
    // past `count`.
    for (uint32_t i = 0; i < count; i += 16) {
        const __mmask16 lanes = LanesLeft16(count - i);
        const __m512i texels =
            TexelWords16(data, rowPitch, width, LoadLanes16(x + i, lanes), LoadLanes16(y + i, lanes), lanes);
        StoreLanes16(words + i, lanes, texels);
    }
}

SW_AVX512_CODE_END

// Eight texels at a time, the same way; returns how many it did.
__attribute__((target("avx2"))) uint32_t Gather8(const uint8_t* data, uint32_t rowPitch, uint32_t width,
                                                 const int32_t* x, const int32_t* y, uint32_t count,
                                                 uint32_t* words) {
    const __m256i pitch = _mm256_set1_epi32(static_cast<int>(rowPitch));
    const auto* base = reinterpret_cast<const int*>(data);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + i));
        const __m256i column = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const int32_t firstColumn = x[i];
        const int32_t firstRow = y[i];
        // Distances from the first lane's column serve twice: to test whether one load covers all
        // lanes, and as the permute's indices.
        const __m256i near = _mm256_sub_epi32(column, _mm256_set1_epi32(firstColumn));
        // Lanes on another row, or outside 0..7 of the first column, are set in `far`.
        const __m256i far = _mm256_or_si256(
            _mm256_xor_si256(_mm256_cmpeq_epi32(row, _mm256_set1_epi32(firstRow)), _mm256_set1_epi32(-1)),
            _mm256_or_si256(_mm256_cmpgt_epi32(near, _mm256_set1_epi32(7)),
                            _mm256_cmpgt_epi32(_mm256_setzero_si256(), near)));
        __m256i texels;
        // The load takes eight whole texels whatever the lanes need, so they must all fit in the
        // row: with a width of 10 and first column 3 it would end at 11, and the gather is used
        // instead.
        if (firstColumn + 8 <= static_cast<int64_t>(width) && _mm256_testz_si256(far, far)) {
            const uint8_t* start = data + size_t(firstRow) * rowPitch + size_t(firstColumn) * 4;
            // Columns 5, 5, 6, 6, 7, 7, 8, 8 give indices 0, 0, 1, 1, 2, 2, 3, 3, so repeated
            // texels cost no further reads.
            texels = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(start)),
                                                 near);
        } else {
            // These are byte offsets, hence the gather's scale of 1. The gather reads them as
            // signed, so one above INT_MAX would point before the data.
            const __m256i offsets =
                _mm256_add_epi32(_mm256_mullo_epi32(row, pitch), _mm256_slli_epi32(column, 2));
            texels = _mm256_i32gather_epi32(base, offsets, 1);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + i), texels);
    }
    return i;
}
#endif

}  // namespace

// The product is taken in 64 bits so it can't wrap. A pitch of 16384 with 131072 rows is 2^31, one
// too many, while 131071 rows fit.
bool FitsWordOffsets(uint32_t rowPitch, uint32_t height) {
    return uint64_t{rowPitch} * height <= uint64_t{INT_MAX};
}

void GatherTexelWords(const uint8_t* data, uint32_t rowPitch, uint32_t width, const int32_t* x,
                      const int32_t* y, uint32_t count, uint32_t* words) {
    uint32_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    switch (TexelVectorBits()) {
        case 512:
            return Gather16(data, rowPitch, width, x, y, count, words);
        case 256:
            i = Gather8(data, rowPitch, width, x, y, count, words);
            break;
        default:
            break;
    }
#endif
    // Starts where the vectors stopped: of 21 texels at 256 bits, Gather8 does 16 and this does 5.
    // Without wide vectors it does them all.
    GatherScalar(data, rowPitch, x + i, y + i, count - i, words + i);
}

}  // namespace sw
