#include "gpu/TexelGather.h"
#include "gpu/LaneStores.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

std::atomic<uint32_t> g_vectorBitsAllowed{512};

uint32_t MoveBytes(uint32_t texel, const ByteMove& move) {
    uint32_t out = 0;
    for (uint32_t j = 0; j < 4; ++j) out |= ((texel >> (8 * move.sourceByte[j])) & 0xFF) << (8 * j);
    return out;
}

void GatherScalar(const uint8_t* row, const int32_t* columns, uint32_t count, const ByteMove& move,
                  uint32_t* dst) {
    for (uint32_t i = 0; i < count; ++i) {
        if (columns[i] < 0) {
            dst[i] = move.border;
            continue;
        }
        uint32_t texel;
        std::memcpy(&texel, row + size_t(columns[i]) * 4, 4);
        dst[i] = MoveBytes(texel, move);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Pixels before `dst`'s first `align`-byte boundary (at most `count`).
uint32_t PixelsToBoundary(const uint32_t* dst, uintptr_t align, uint32_t count) {
    return std::min(
        count, static_cast<uint32_t>((align - (reinterpret_cast<uintptr_t>(dst) & (align - 1))) % align / 4));
}

// The byte shuffle of ByteMove for every texel of a 16-byte lane.
void ShuffleControl(const ByteMove& move, uint8_t* control, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i)
        control[i] = static_cast<uint8_t>(i % 16 / 4 * 4 + move.sourceByte[i % 4]);
}

// Eight pixels: one load and one permute where their columns lie within eight texels of the first
// one and inside the row, else a gather of the columns inside it and the border for the others.
__attribute__((target("avx2"), always_inline)) inline __m256i Pick8(const uint8_t* row, uint32_t width,
                                                                    const int32_t* columns, __m256i control,
                                                                    __m256i border) {
    const auto* texels = reinterpret_cast<const int*>(row);
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
    const int32_t start = columns[0];
    const __m256i offsets = _mm256_sub_epi32(index, _mm256_set1_epi32(start));
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)),
                                            _mm256_cmpgt_epi32(_mm256_setzero_si256(), offsets));
    if (start >= 0 && start <= static_cast<int32_t>(width) - 8 && _mm256_testz_si256(outside, outside)) {
        const __m256i near = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + start)), offsets);
        return _mm256_shuffle_epi8(near, control);
    }
    const __m256i inside = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(-1));
    const __m256i gathered = _mm256_shuffle_epi8(
        _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, inside, 4), control);
    return _mm256_blendv_epi8(border, gathered, inside);
}

__attribute__((target("avx2"))) void GatherAvx2(const uint8_t* row, uint32_t width, const int32_t* columns,
                                                uint32_t count, const ByteMove& move, bool stream,
                                                uint32_t* dst) {
    alignas(32) uint8_t bytes[32];
    ShuffleControl(move, bytes, 32);
    const __m256i control = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i border = _mm256_set1_epi32(static_cast<int>(move.border));
    uint32_t i = stream ? PixelsToBoundary(dst, 32, count) : 0;
    GatherScalar(row, columns, i, move, dst);
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = Pick8(row, width, columns + i, control, border);
        auto* to = reinterpret_cast<__m256i*>(dst + i);
        if (stream) {
            _mm256_stream_si256(to, pixels);
        } else {
            _mm256_storeu_si256(to, pixels);
        }
    }
    GatherScalar(row, columns + i, count - i, move, dst + i);
    if (stream)
        _mm_sfence();
}

// Texel lines this far ahead of the pixels being gathered are asked for early: a picture shown
// smaller than its size reads all of each row it samples, from memory, and a gather waits for all of
// its texels.
constexpr uint32_t kPrefetchPixels = 256;

// Asks for the lines of `row` up to texel `column`, from byte *fetched on.
inline void PrefetchTo(const uint8_t* row, int32_t column, size_t* fetched) {
    const size_t end = size_t(column) * 4 + 4;
    for (; *fetched < end; *fetched += 64)
        _mm_prefetch(reinterpret_cast<const char*>(row + *fetched), _MM_HINT_T0);
}

// The same sixteen pixels at a time; the ends of the run, short of a whole vector or of an aligned
// one, take masked loads and stores.
__attribute__((target("avx512f,avx512bw,avx2"), always_inline)) inline __m512i Pick16(
    const int* texels, uint32_t width, const int32_t* columns, __mmask16 lanes, __m512i control,
    __m512i border) {
    const __m512i index = _mm512_maskz_loadu_epi32(lanes, columns);
    const int32_t start = columns[0];
    const __m512i offsets = _mm512_sub_epi32(index, _mm512_set1_epi32(start));
    if (lanes == 0xFFFF && start >= 0 && start <= static_cast<int32_t>(width) - 16 &&
        _mm512_cmpgt_epu32_mask(offsets, _mm512_set1_epi32(15)) == 0) {
        return _mm512_shuffle_epi8(
            _mm512_maskz_permutexvar_epi32(0xFFFF, offsets, _mm512_loadu_si512(texels + start)), control);
    }
    const __mmask16 inside = _mm512_cmpgt_epi32_mask(index, _mm512_set1_epi32(-1)) & lanes;
    const __m512i gathered = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, index, texels, 4);
    return _mm512_mask_mov_epi32(border, inside, _mm512_shuffle_epi8(gathered, control));
}

__attribute__((target("avx512f,avx512bw,avx2"))) void GatherAvx512(const uint8_t* row, uint32_t width,
                                                                   const int32_t* columns, uint32_t count,
                                                                   const ByteMove& move, bool stream,
                                                                   uint32_t* dst) {
    if (count == 0)
        return;
    alignas(64) uint8_t bytes[64];
    ShuffleControl(move, bytes, 64);
    const __m512i control = _mm512_load_si512(bytes);
    const __m512i border = _mm512_set1_epi32(static_cast<int>(move.border));
    const auto* texels = reinterpret_cast<const int*>(row);
    // Columns run either way and may wrap; the lines asked for follow the first column onwards.
    size_t fetched = columns[0] > 0 ? size_t(columns[0]) * 4 / 64 * 64 : 0;
    const bool forward = columns[count - 1] >= columns[0];
    const auto lanesOf = [](uint32_t n) { return static_cast<__mmask16>((1u << n) - 1); };
    uint32_t i = std::min(count, stream ? PixelsToBoundary(dst, 64, count) : 0u);
    if (i > 0)
        _mm512_mask_storeu_epi32(dst, lanesOf(i),
                                 Pick16(texels, width, columns, lanesOf(i), control, border));
    for (; i + 16 <= count; i += 16) {
        if (forward) {
            const int32_t ahead = columns[std::min(i + kPrefetchPixels + 15, count - 1)];
            if (ahead >= 0)
                PrefetchTo(row, ahead, &fetched);
        }
        const __m512i pixels = Pick16(texels, width, columns + i, 0xFFFF, control, border);
        if (stream) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), pixels);
        } else {
            _mm512_storeu_si512(dst + i, pixels);
        }
    }
    if (i < count) {
        const __mmask16 lanes = lanesOf(count - i);
        _mm512_mask_storeu_epi32(dst + i, lanes, Pick16(texels, width, columns + i, lanes, control, border));
    }
    if (stream)
        _mm_sfence();
}

// dst[i] = moved[i] through the tables, or `border` where columns[i] is -1 (the border colour is in
// the target's format already). Whole aligned vectors go to dst with streaming stores with `stream`.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void TableRun(const uint32_t* moved,
                                                                     const int32_t* columns, uint32_t count,
                                                                     const ByteTables& tables,
                                                                     uint32_t border, bool stream,
                                                                     uint32_t* dst) {
    const __m512i borders = _mm512_set1_epi32(static_cast<int>(border));
    for (uint32_t i = 0; i < count; i += 16) {
        const __mmask16 lanes = LanesLeft16(count - i);
        const __m512i in = _mm512_maskz_loadu_epi32(lanes, moved + i);
        const __mmask64 high = _mm512_movepi8_mask(in);
        __m512i out = in;
        for (uint32_t t = 0; t < tables.count; ++t) {
            const uint8_t* q = tables.distinct[t];
            const __m512i low = _mm512_permutex2var_epi8(_mm512_load_si512(q), in, _mm512_load_si512(q + 64));
            const __m512i top =
                _mm512_permutex2var_epi8(_mm512_load_si512(q + 128), in, _mm512_load_si512(q + 192));
            out = _mm512_mask_blend_epi8(tables.bytes[t], out, _mm512_mask_blend_epi8(high, low, top));
        }
        const __mmask16 outside = _mm512_mask_cmplt_epi32_mask(
            lanes, _mm512_maskz_loadu_epi32(lanes, columns + i), _mm512_setzero_si512());
        out = _mm512_mask_mov_epi32(out, outside, borders);
        if (stream && lanes == 0xFFFF && reinterpret_cast<uintptr_t>(dst + i) % 64 == 0) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), out);
        } else {
            _mm512_mask_storeu_epi32(dst + i, lanes, out);
        }
    }
    if (stream)
        _mm_sfence();
}

// Asked for only where TexelVectorBits() is 512, which already takes AVX-512 BW.
bool HasBytePermutes512() {
    static const bool kHas = __builtin_cpu_supports("avx512vbmi");
    return kHas;
}
#endif

}  // namespace

uint32_t TexelVectorBits() {
#if defined(__x86_64__) || defined(__i386__)
    // 512 takes the byte and word instructions too: every processor with AVX-512 has them but the
    // first Xeon Phi, which then takes the 256-bit code.
    static const uint32_t kProcessor = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                           ? 512
                                       : __builtin_cpu_supports("avx2") ? 256
                                                                        : 0;
    return std::min(kProcessor, g_vectorBitsAllowed.load(std::memory_order_relaxed));
#else
    return 0;
#endif
}

void LimitTexelVectorBits(uint32_t bits) {
    g_vectorBitsAllowed.store(bits, std::memory_order_relaxed);
}

void GatherMovedTexels(const uint8_t* row, uint32_t width, const int32_t* columns, uint32_t count,
                       const ByteMove& move, bool stream, uint32_t* dst) {
#if defined(__x86_64__) || defined(__i386__)
    switch (TexelVectorBits()) {
        case 512:
            return GatherAvx512(row, width, columns, count, move, stream, dst);
        case 256:
            return GatherAvx2(row, width, columns, count, move, stream, dst);
        default:
            break;
    }
#else
    (void)width, (void)stream;
#endif
    GatherScalar(row, columns, count, move, dst);
}

}  // namespace sw

namespace sw {

bool CanGatherThroughTables() {
#if defined(__x86_64__) || defined(__i386__)
    return TexelVectorBits() == 512 && HasBytePermutes512();
#else
    return false;
#endif
}

void PrepareByteTables(const uint8_t (*tables)[256], ByteTables* prepared) {
    prepared->count = 0;
    for (uint32_t j = 0; j < 4; ++j) {
        bool identity = true;
        for (uint32_t v = 0; v < 256 && identity; ++v) identity = tables[j][v] == v;
        if (identity)
            continue;
        uint32_t t = 0;
        while (t < prepared->count && std::memcmp(prepared->distinct[t], tables[j], 256) != 0) ++t;
        if (t == prepared->count) {
            std::memcpy(prepared->distinct[t], tables[j], 256);
            prepared->bytes[t] = 0;
            ++prepared->count;
        }
        prepared->bytes[t] |= 0x1111111111111111ull << j;
    }
}

void GatherTabledTexels(const uint8_t* row, uint32_t width, const int32_t* columns, uint32_t count,
                        const ByteMove& move, const uint8_t (*tables)[256], const ByteTables& prepared,
                        bool stream, uint32_t* dst) {
#if defined(__x86_64__) || defined(__i386__)
    if (CanGatherThroughTables()) {
        // Moved a block at a time into a buffer that stays in the cache, then through the tables.
        constexpr uint32_t kBlock = 512;
        alignas(64) uint32_t moved[kBlock];
        for (uint32_t first = 0; first < count; first += kBlock) {
            const uint32_t n = std::min(kBlock, count - first);
            GatherAvx512(row, width, columns + first, n, move, false, moved);
            TableRun(moved, columns + first, n, prepared, move.border, stream, dst + first);
        }
        return;
    }
#else
    (void)width, (void)prepared, (void)stream;
#endif
    GatherScalar(row, columns, count, move, dst);
    for (uint32_t i = 0; i < count; ++i) {
        if (columns[i] < 0)
            continue;  // the border is in the target's format already
        uint32_t out = 0;
        for (uint32_t j = 0; j < 4; ++j) out |= uint32_t{tables[j][(dst[i] >> (8 * j)) & 0xFF]} << (8 * j);
        dst[i] = out;
    }
}

}  // namespace sw
