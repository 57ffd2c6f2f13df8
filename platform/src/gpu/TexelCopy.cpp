#include "gpu/TexelCopy.h"

#include "gpu/Formats.h"
#include "gpu/TexelAddressing.h"
#include "gpu/TexelGather.h"
#include "gpu/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace sw {
namespace {

constexpr uint32_t N = SW_PIXEL_BATCH;
const uint8_t kZeroTexel[16] = {};

// Byte of each channel (R, G, B, A) in an 8-bit four-channel texel; null for other formats.
const uint32_t* ChannelBytes8888(DXGI_FORMAT format) {
    static const uint32_t kRgba[4] = {0, 1, 2, 3};
    static const uint32_t kBgra[4] = {2, 1, 0, 3};
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
            return kRgba;
        case DXGI_FORMAT_B8G8R8A8_UNORM:
        case DXGI_FORMAT_B8G8R8A8_UNORM_SRGB:
        case DXGI_FORMAT_B8G8R8X8_UNORM:
        case DXGI_FORMAT_B8G8R8X8_UNORM_SRGB:
            return kBgra;
        default:
            return nullptr;
    }
}

// Copies pixel i from slot columns[i] + 1 (slot 0: the border) of `bytes`-wide texels.
template <uint32_t kBytes>
void GatherTexels(const uint8_t* slots, const int32_t* columns, uint32_t count, uint8_t* dst) {
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(dst + size_t{i} * kBytes, slots + (size_t(columns[i]) + 1) * kBytes, kBytes);
}

#if defined(__x86_64__) || defined(__i386__)
// Pixels columns[0..7] in one vector: where their columns lie within eight texels of the first one (a
// picture shown at its size or larger), one load of those texels and one permute; else one by one.
__attribute__((target("avx2"), always_inline)) inline __m256i Pick8(const uint8_t* slots, uint32_t width,
                                                                    const int32_t* columns) {
    const auto* texels = reinterpret_cast<const int32_t*>(slots) + 1;  // texels[-1] is the border
    const int32_t start = columns[0];
    const __m256i offsets = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)),
                                             _mm256_set1_epi32(start));
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)),
                                            _mm256_cmpgt_epi32(_mm256_setzero_si256(), offsets));
    // The load stays in the row, and every pixel's texel is among the eight loaded.
    if (start <= static_cast<int32_t>(width) - 8 && _mm256_testz_si256(outside, outside))
        return _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + start)), offsets);
    alignas(32) uint32_t chunk[8];
    GatherTexels<4>(slots, columns, 8, reinterpret_cast<uint8_t*>(chunk));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(chunk));
}

// The same for sixteen pixels, from sixteen texels.
__attribute__((target("avx512f,avx2"), always_inline)) inline __m512i Pick16(const uint8_t* slots,
                                                                             uint32_t width,
                                                                             const int32_t* columns) {
    const auto* texels = reinterpret_cast<const int32_t*>(slots) + 1;
    const int32_t start = columns[0];
    const __m512i offsets = _mm512_sub_epi32(_mm512_loadu_si512(columns), _mm512_set1_epi32(start));
    if (start <= static_cast<int32_t>(width) - 16 &&
        _mm512_cmpgt_epu32_mask(offsets, _mm512_set1_epi32(15)) == 0)
        return _mm512_maskz_permutexvar_epi32(0xFFFF, offsets, _mm512_loadu_si512(texels + start));
    alignas(64) uint32_t chunk[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(chunk), Pick8(slots, width, columns));
    _mm256_store_si256(reinterpret_cast<__m256i*>(chunk + 8), Pick8(slots, width, columns + 8));
    return _mm512_load_si512(chunk);
}

__attribute__((target("avx2"))) void GatherRun4Avx2(const uint8_t* slots, uint32_t width,
                                                    const int32_t* columns, uint32_t count, uint32_t* dst) {
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Pick8(slots, width, columns + i));
    GatherTexels<4>(slots, columns + i, count - i, reinterpret_cast<uint8_t*>(dst + i));
}

__attribute__((target("avx512f,avx2"))) void GatherRun4Avx512(const uint8_t* slots, uint32_t width,
                                                              const int32_t* columns, uint32_t count,
                                                              uint32_t* dst) {
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) _mm512_storeu_si512(dst + i, Pick16(slots, width, columns + i));
    GatherRun4Avx2(slots, width, columns + i, count - i, dst + i);
}

// Pixels before `dst`'s first `align`-byte boundary (at most `count`).
uint32_t PixelsToBoundary(const uint32_t* dst, uintptr_t align, uint32_t count) {
    return std::min(
        count, static_cast<uint32_t>((align - (reinterpret_cast<uintptr_t>(dst) & (align - 1))) % align / 4));
}

// Long runs go straight into the target with streaming stores, whole aligned vectors of pixels at a
// time: the target's lines are written without being read first, and the frame does not push the
// texture's rows out of the cache on its way to memory. The ends of the run, not whole vectors, take
// ordinary stores. The fence makes the streamed pixels visible to other threads like ordinary ones.
__attribute__((target("avx2"))) void StreamRun4Avx2(const uint8_t* slots, uint32_t width,
                                                    const int32_t* columns, uint32_t count, uint32_t* dst) {
    uint32_t i = PixelsToBoundary(dst, 32, count);
    GatherRun4Avx2(slots, width, columns, i, dst);
    for (; i + 8 <= count; i += 8)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), Pick8(slots, width, columns + i));
    GatherRun4Avx2(slots, width, columns + i, count - i, dst + i);
    _mm_sfence();
}

__attribute__((target("avx512f,avx2"))) void StreamRun4Avx512(const uint8_t* slots, uint32_t width,
                                                              const int32_t* columns, uint32_t count,
                                                              uint32_t* dst) {
    uint32_t i = PixelsToBoundary(dst, 64, count);
    GatherRun4Avx2(slots, width, columns, i, dst);
    for (; i + 16 <= count; i += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + i), Pick16(slots, width, columns + i));
    GatherRun4Avx2(slots, width, columns + i, count - i, dst + i);
    _mm_sfence();
}
#endif

// Streams a run of 4-byte texels into `dst` (see StreamRun4Avx2); false, having written nothing,
// where the processor has no vector permutes or the pixels are not 4-byte aligned.
bool StreamRun4(const uint8_t* slots, uint32_t width, const int32_t* columns, uint32_t count, uint32_t* dst) {
    if (reinterpret_cast<uintptr_t>(dst) % 4 != 0)
        return false;
#if defined(__x86_64__) || defined(__i386__)
    switch (TexelVectorBits()) {
        case 512:
            StreamRun4Avx512(slots, width, columns, count, dst);
            return true;
        case 256:
            StreamRun4Avx2(slots, width, columns, count, dst);
            return true;
        default:
            break;
    }
#else
    (void)slots, (void)width, (void)columns, (void)count;
#endif
    return false;
}

// Pixels of 4-byte texels: texel columns[i] (slot columns[i] + 1) of a converted row `width` texels
// wide into dst[i].
void GatherRun4(const uint8_t* slots, uint32_t width, const int32_t* columns, uint32_t count, uint32_t* dst) {
#if defined(__x86_64__) || defined(__i386__)
    switch (TexelVectorBits()) {
        case 512:
            return GatherRun4Avx512(slots, width, columns, count, dst);
        case 256:
            return GatherRun4Avx2(slots, width, columns, count, dst);
        default:
            break;
    }
#endif
    GatherTexels<4>(slots, columns, count, reinterpret_cast<uint8_t*>(dst));
}

// Pixels gathered at a time before they are copied to the target (16 KiB).
constexpr uint32_t kStagingTexels = 4096;

// Runs at least this long are streamed to the target (a headset panel's eye is thousands of pixels
// wide); shorter ones stay in the cache, where a small target is likely to be read again soon.
constexpr uint32_t kStreamTexels = 256;

// Four-byte texels gathered a block at a time into `staging` (the thread's own buffer, which stays in
// the cache) and copied out: a large block copy writes the target's memory without reading it first,
// which a store per pixel does not, and needs no alignment of `dst`.
template <typename GatherBlock>
void StageRun(uint32_t count, uint8_t* dst, std::vector<uint32_t>& staging, const GatherBlock& gather) {
    if (staging.size() < kStagingTexels)
        staging.resize(kStagingTexels);
    for (uint32_t first = 0; first < count; first += kStagingTexels) {
        const uint32_t n = std::min(kStagingTexels, count - first);
        gather(first, n, staging.data());
        std::memcpy(dst + size_t{first} * 4, staging.data(), size_t{n} * 4);
    }
}

// Rows of the texture converted per task when the whole texture is converted.
constexpr uint32_t kWholeRowsPerTask = 16;

}  // namespace

void TexelCopy::LimitVectorWidth(uint32_t bits) {
    LimitTexelVectorBits(bits);
}

TexelCopy::RowCache::RowCache(const TexelCopy& copy, std::vector<uint8_t>& storage) {
    // Grown, never shrunk: no allocation once a thread has seen the widest texture.
    const size_t bytes = (size_t{copy.m_texture.width} + 1) * copy.m_targetBytes;
    if (storage.size() < bytes)
        storage.resize(bytes);
    m_slots = storage.data();
    std::memcpy(m_slots, copy.m_border, copy.m_targetBytes);
}

bool TexelCopy::Prepare(const BoundTexture& texture, const BoundSampler& sampler, DXGI_FORMAT format) {
    const FormatInfo* info = GetFormatInfo(format);
    m_store = GetSpanStore(format);
    if (sampler.linear || !texture.data || !texture.load || !m_store || !info || texture.width == 0 ||
        texture.height == 0 || info->bytesPerBlock > sizeof m_border) {
        return false;
    }
    m_texture = texture;
    m_sampler = sampler;
    m_target = format;
    m_useWhole = false;
    m_targetBytes = info->bytesPerBlock;
    m_fullBits = WriteMaskBits(format, D3D12_COLOR_WRITE_ENABLE_ALL);

    // The border colour as the format returns it, through the mapping, as the target stores it.
    alignas(16) float planes[4 * N] = {};
    float border[4];
    BorderForFormat(sampler.border, texture.format, border);
    for (uint32_t c = 0; c < 4; ++c) planes[c * N] = border[c];
    ApplyMapping(texture.mapping, 1, planes);
    m_store(planes, N, 1, m_border, m_fullBits);

    // Where each channel converts on its own from one byte to one byte, 256 conversions make a table
    // that gives the same bytes for any texel: run the general conversion on texels whose four bytes
    // are all v, and each output byte is the table entry of its channel's source byte.
    m_useLut = false;
    const uint32_t* source = ChannelBytes8888(texture.format);
    const uint32_t* target = ChannelBytes8888(format);
    if (source && target && IsDefaultMapping(texture.mapping)) {
        uint8_t texels[256][4];
        const uint8_t* addresses[N];
        uint8_t converted[256][4];
        for (uint32_t v = 0; v < 256; ++v) std::memset(texels[v], static_cast<int>(v), 4);
        for (uint32_t first = 0; first < 256; first += N) {
            for (uint32_t i = 0; i < N; ++i) addresses[i] = texels[first + i];
            Convert(addresses, N, converted[first]);
        }
        for (uint32_t channel = 0; channel < 4; ++channel) {
            const uint32_t out = target[channel];
            m_shift[out] = 8 * source[channel];
            for (uint32_t v = 0; v < 256; ++v) m_lut[out][v] = converted[v][out];
        }
        m_useLut = true;
    }
    // Tables that give every byte back unchanged only move bytes: texels are read from the texture
    // itself, with no converted copy to make or to check.
    // Otherwise the tables follow the move (GatherTabledTexels).
    m_movesBytes = m_useLut;
    for (uint32_t j = 0; j < 4; ++j) {
        for (uint32_t v = 0; v < 256 && m_movesBytes; ++v) m_movesBytes = m_lut[j][v] == v;
        m_move.sourceByte[j] = static_cast<uint8_t>(m_shift[j] / 8);
    }
    std::memcpy(&m_move.border, m_border, 4);
    if (m_useLut && !m_movesBytes)
        PrepareByteTables(m_lut, &m_tables);
    return true;
}

void TexelCopy::Convert(const uint8_t* const* texels, uint32_t count, uint8_t* dst) const {
    if (m_useLut) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t s;
            std::memcpy(&s, texels[i], 4);
            const uint32_t out = uint32_t{m_lut[0][(s >> m_shift[0]) & 0xFF]} |
                                 uint32_t{m_lut[1][(s >> m_shift[1]) & 0xFF]} << 8 |
                                 uint32_t{m_lut[2][(s >> m_shift[2]) & 0xFF]} << 16 |
                                 uint32_t{m_lut[3][(s >> m_shift[3]) & 0xFF]} << 24;
            std::memcpy(dst + size_t{i} * 4, &out, 4);
        }
        return;
    }
    alignas(16) float planes[4 * N];
    m_texture.load(texels, count, planes, N);
    ApplyMapping(m_texture.mapping, count, planes);
    m_store(planes, N, count, dst, m_fullBits);
}

void TexelCopy::ConvertRow(int32_t row, int32_t begin, int32_t end, uint8_t* slots) const {
    const uint8_t* source = m_texture.data + size_t(row) * m_texture.rowPitch;
    const uint8_t* addresses[N] = {};
    for (int32_t x = begin; x < end; x += static_cast<int32_t>(N)) {
        const auto count = static_cast<uint32_t>(std::min<int32_t>(static_cast<int32_t>(N), end - x));
        for (uint32_t i = 0; i < count; ++i)
            addresses[i] = source + (size_t(x) + i) * m_texture.bytesPerTexel;
        Convert(addresses, count, slots + (size_t(x) + 1) * m_targetBytes);
    }
}

bool TexelCopy::WholeTextureMatches() const {
    const BoundTexture& t = m_whole.texture;
    return m_whole.valid && t.data == m_texture.data && t.rowPitch == m_texture.rowPitch &&
           t.width == m_texture.width && t.height == m_texture.height && t.format == m_texture.format &&
           t.mapping == m_texture.mapping && m_whole.target == m_target &&
           std::memcmp(m_whole.border, m_border, sizeof m_border) == 0;
}

bool TexelCopy::SourceUnchanged(ThreadPool& pool) const {
    const size_t sourceRow = size_t{m_texture.width} * m_texture.bytesPerTexel;
    const uint32_t tasks = (m_texture.height + kWholeRowsPerTask - 1) / kWholeRowsPerTask;
    std::atomic<bool> same{true};
    pool.ParallelFor(tasks, [&](uint32_t task) {
        const uint32_t first = task * kWholeRowsPerTask;
        const uint32_t last = std::min(first + kWholeRowsPerTask, m_texture.height);
        for (uint32_t row = first; row < last && same.load(std::memory_order_relaxed); ++row) {
            if (std::memcmp(m_whole.source.data() + row * sourceRow,
                            m_texture.data + size_t{row} * m_texture.rowPitch, sourceRow) != 0) {
                same.store(false, std::memory_order_relaxed);
            }
        }
    });
    return same.load();
}

bool TexelCopy::ConvertWholeTexture(uint64_t pixels, ThreadPool& pool) {
    m_useWhole = false;
    if (m_movesBytes || uint64_t{m_texture.width} * m_texture.height > pixels)
        return false;
    if (!WholeTextureMatches() || (!m_whole.confirmed && !SourceUnchanged(pool))) {
        m_whole.valid = false;
        m_whole.rowBytes = (size_t{m_texture.width} + 1) * m_targetBytes;
        if (m_whole.slots.size() < m_whole.rowBytes * m_texture.height)
            m_whole.slots.resize(m_whole.rowBytes * m_texture.height);
        const size_t sourceRow = size_t{m_texture.width} * m_texture.bytesPerTexel;
        if (m_whole.source.size() < sourceRow * m_texture.height)
            m_whole.source.resize(sourceRow * m_texture.height);
        const uint32_t tasks = (m_texture.height + kWholeRowsPerTask - 1) / kWholeRowsPerTask;
        pool.ParallelFor(tasks, [&](uint32_t task) {
            const uint32_t first = task * kWholeRowsPerTask;
            const uint32_t last = std::min(first + kWholeRowsPerTask, m_texture.height);
            for (uint32_t row = first; row < last; ++row) {
                std::memcpy(m_whole.source.data() + row * sourceRow,
                            m_texture.data + size_t{row} * m_texture.rowPitch, sourceRow);
                uint8_t* slots = m_whole.slots.data() + row * m_whole.rowBytes;
                std::memcpy(slots, m_border, m_targetBytes);
                ConvertRow(static_cast<int32_t>(row), 0, static_cast<int32_t>(m_texture.width), slots);
            }
        });
        m_whole.texture = m_texture;
        m_whole.target = m_target;
        std::memcpy(m_whole.border, m_border, sizeof m_border);
        m_whole.valid = true;
    }
    m_whole.confirmed = true;
    m_useWhole = true;
    return true;
}

void TexelCopy::ForgetIfWritten(const uint8_t* begin, const uint8_t* end) {
    const BoundTexture& t = m_whole.texture;
    if (!m_whole.valid)
        return;
    const uint8_t* first = t.data;
    const uint8_t* last = t.data + size_t{t.rowPitch} * t.height;
    if (begin < last && first < end)
        m_whole.confirmed = false;
}

bool TexelCopy::Cover(int32_t row, int32_t lo, int32_t hi, uint32_t count, RowCache& cache) const {
    if (cache.m_row == row && lo >= cache.m_begin && hi < cache.m_end)
        return true;
    const int64_t budget = 2 * int64_t{count};
    if (cache.m_row == row) {
        // Extend the converted range when the texels it adds are few.
        const int32_t begin = std::min(lo, cache.m_begin);
        const int32_t end = std::max(hi + 1, cache.m_end);
        if (int64_t{end} - begin - (int64_t{cache.m_end} - cache.m_begin) <= budget) {
            if (begin < cache.m_begin)
                ConvertRow(row, begin, cache.m_begin, cache.m_slots);
            if (end > cache.m_end)
                ConvertRow(row, cache.m_end, end, cache.m_slots);
            cache.m_begin = begin;
            cache.m_end = end;
            return true;
        }
    }
    if (int64_t{hi} - lo + 1 > budget)
        return false;
    ConvertRow(row, lo, hi + 1, cache.m_slots);
    cache.m_row = row;
    cache.m_begin = lo;
    cache.m_end = hi + 1;
    return true;
}

void TexelCopy::FillBorder(uint32_t count, uint8_t* dst) const {
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(dst + size_t{i} * m_targetBytes, m_border, m_targetBytes);
}

void TexelCopy::WriteEach(const int32_t* xs, const int32_t* ys, uint32_t count, uint8_t* dst) const {
    const uint8_t* addresses[N] = {};
    bool border[N];
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t tx = Address(xs[i], m_texture.width, m_sampler.addressU);
        const int32_t ty = Address(ys[i], m_texture.height, m_sampler.addressV);
        border[i] = tx < 0 || ty < 0;
        addresses[i] = border[i] ? kZeroTexel
                                 : m_texture.data + size_t(ty) * m_texture.rowPitch +
                                       size_t(tx) * m_texture.bytesPerTexel;
    }
    Convert(addresses, count, dst);
    for (uint32_t i = 0; i < count; ++i) {
        if (border[i])
            std::memcpy(dst + size_t{i} * m_targetBytes, m_border, m_targetBytes);
    }
}

void TexelCopy::WriteBatch(const float* u, const float* v, uint32_t count, uint8_t* dst,
                           RowCache& cache) const {
    int32_t xs[N];
    int32_t ys[N];
    TexelIndices(u, count, m_texture.width, xs);
    TexelIndices(v, count, m_texture.height, ys);
    bool oneRow = true;
    for (uint32_t i = 1; i < count; ++i) oneRow &= ys[i] == ys[0];
    if (!oneRow)
        return WriteEach(xs, ys, count, dst);
    const int32_t row = Address(ys[0], m_texture.height, m_sampler.addressV);
    if (row < 0)
        return FillBorder(count, dst);

    // Columns through the address mode (-1: border), and the range of those inside the texture.
    int32_t lo = INT32_MAX;
    int32_t hi = INT32_MIN;
    bool inside = true;
    for (uint32_t i = 0; i < count; ++i) {
        inside &= static_cast<uint32_t>(xs[i]) < m_texture.width;
        lo = std::min(lo, xs[i]);
        hi = std::max(hi, xs[i]);
    }
    int32_t addressed[N];
    const int32_t* columns = xs;
    if (!inside) {
        lo = INT32_MAX;
        hi = INT32_MIN;
        for (uint32_t i = 0; i < count; ++i) {
            addressed[i] = Address(xs[i], m_texture.width, m_sampler.addressU);
            if (addressed[i] >= 0) {
                lo = std::min(lo, addressed[i]);
                hi = std::max(hi, addressed[i]);
            }
        }
        columns = addressed;
    }
    if (m_useWhole)
        return Gather(m_whole.slots.data() + size_t(row) * m_whole.rowBytes, columns, count, dst);
    if (lo <= hi && !Cover(row, lo, hi, count, cache))
        return WriteEach(xs, ys, count, dst);
    Gather(cache.m_slots, columns, count, dst);
}

void TexelCopy::Gather(const uint8_t* slots, const int32_t* columns, uint32_t count, uint8_t* dst) const {
    switch (m_targetBytes) {
        case 4:
            return GatherTexels<4>(slots, columns, count, dst);
        case 8:
            return GatherTexels<8>(slots, columns, count, dst);
        default:
            return GatherTexels<16>(slots, columns, count, dst);
    }
}

int32_t TexelCopy::RowAt(float v) const {
    int32_t index;
    TexelIndices(&v, 1, m_texture.height, &index);
    return Address(index, m_texture.height, m_sampler.addressV);
}

void TexelCopy::ColumnsAt(const float* u, uint32_t count, int32_t* columns) const {
    TexelIndices(u, count, m_texture.width, columns);
    for (uint32_t i = 0; i < count; ++i) {
        if (static_cast<uint32_t>(columns[i]) >= m_texture.width)
            columns[i] = Address(columns[i], m_texture.width, m_sampler.addressU);
    }
}

RunMemo::DrawKey TexelCopy::RunsKey(uint32_t targetWidth, uint32_t targetHeight) const {
    RunMemo::DrawKey key;
    key.version = m_texture.version;
    key.data = m_texture.data;
    key.rowPitch = m_texture.rowPitch;
    key.width = m_texture.width;
    key.height = m_texture.height;
    key.mapping = m_texture.mapping;
    key.textureFormat = m_texture.format;
    key.targetFormat = m_target;
    key.addressU = m_sampler.addressU;
    key.addressV = m_sampler.addressV;
    static_assert(sizeof key.border == sizeof m_border);
    std::memcpy(key.border, m_border, sizeof m_border);
    key.targetWidth = targetWidth;
    key.targetHeight = targetHeight;
    key.bytesPerPixel = m_targetBytes;
    return key;
}

void TexelCopy::WriteRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst,
                         std::vector<uint32_t>& staging) const {
    if (row < 0)
        return FillBorder(count, dst);
    if (m_movesBytes)
        return MoveRun(row, columns, count, dst, staging);
    if (!m_useWhole)
        return m_useLut && CanGatherThroughTables() ? MoveRun(row, columns, count, dst, staging)
                                                    : ConvertRun(row, columns, count, dst);
    const uint8_t* slots = m_whole.slots.data() + size_t(row) * m_whole.rowBytes;
    if (m_targetBytes != 4)
        return Gather(slots, columns, count, dst);
    if (count >= kStreamTexels &&
        StreamRun4(slots, m_texture.width, columns, count, reinterpret_cast<uint32_t*>(dst)))
        return;
    StageRun(count, dst, staging, [&](uint32_t first, uint32_t n, uint32_t* to) {
        GatherRun4(slots, m_texture.width, columns + first, n, to);
    });
}

void TexelCopy::MoveRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst,
                        std::vector<uint32_t>& staging) const {
    const uint8_t* source = m_texture.data + size_t(row) * m_texture.rowPitch;
    const auto gather = [&](const int32_t* from, uint32_t n, bool stream, uint32_t* to) {
        if (m_movesBytes) {
            GatherMovedTexels(source, m_texture.width, from, n, m_move, stream, to);
        } else {
            GatherTabledTexels(source, m_texture.width, from, n, m_move, m_lut, m_tables, stream, to);
        }
    };
    if (reinterpret_cast<uintptr_t>(dst) % 4 == 0)
        return gather(columns, count, count >= kStreamTexels, reinterpret_cast<uint32_t*>(dst));
    StageRun(count, dst, staging,
             [&](uint32_t first, uint32_t n, uint32_t* to) { gather(columns + first, n, false, to); });
}

void TexelCopy::ConvertRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst) const {
    const uint8_t* source = m_texture.data + size_t(row) * m_texture.rowPitch;
    const uint8_t* addresses[N];
    for (uint32_t first = 0; first < count; first += N) {
        const uint32_t n = std::min(N, count - first);
        for (uint32_t i = 0; i < n; ++i) {
            const int32_t column = columns[first + i];
            addresses[i] = column < 0 ? kZeroTexel : source + size_t(column) * m_texture.bytesPerTexel;
        }
        uint8_t* out = dst + size_t{first} * m_targetBytes;
        Convert(addresses, n, out);
        for (uint32_t i = 0; i < n; ++i) {
            if (columns[first + i] < 0)
                std::memcpy(out + size_t{i} * m_targetBytes, m_border, m_targetBytes);
        }
    }
}

}  // namespace sw
