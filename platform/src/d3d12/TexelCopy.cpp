/*
 * Point-samples a texture and writes the result directly as bytes of a target format. Prepare must
 * succeed first; it fixes texture, sampler and format and works out the border bytes and, for some
 * format pairs, a conversion table. WriteBatch then chooses between a whole texture converted
 * beforehand, a converted row range in a RowCache and converting each pixel separately. WriteRun
 * reads only the whole-texture copy, so ConvertWholeTexture must have returned true before it.
 * Converted rows share one layout: the border in slot 0 and texel x in slot x + 1.
 */
#include "d3d12/TexelCopy.h"

#include "d3d12/Formats.h"
#include "d3d12/TexelAddressing.h"
#include "d3d12/ThreadPool.h"

#include <algorithm>
#include <climits>
#include <cstring>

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
    // Column -1 wraps to slot 0 through the + 1, so border pixels need no branch.
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(dst + size_t{i} * kBytes, slots + (size_t(columns[i]) + 1) * kBytes, kBytes);
}

// Rows of the texture converted per task when the whole texture is converted.
constexpr uint32_t kWholeRowsPerTask = 16;

}  // namespace

// The buffer belongs to the thread, not to the object: a second cache made on the same thread
// reuses it, so only one may be in use per thread at a time.
TexelCopy::RowCache::RowCache(const TexelCopy& copy) {
    // Grown, never shrunk: no allocation once a thread has seen the widest texture.
    thread_local std::vector<uint8_t> storage;
    // One slot more than the width, for the border.
    const size_t bytes = (size_t{copy.texture_.width} + 1) * copy.targetBytes_;
    if (storage.size() < bytes)
        storage.resize(bytes);
    slots_ = storage.data();
    std::memcpy(slots_, copy.border_, copy.targetBytes_);
}

bool TexelCopy::Prepare(const BoundTexture& texture, const BoundSampler& sampler, DXGI_FORMAT format) {
    const FormatInfo* info = GetFormatInfo(format);
    store_ = GetSpanStore(format);
    // Linear filtering is refused because its result mixes several texels and cannot be copied
    // from one converted texel.
    if (sampler.linear || !texture.data || !texture.load || !store_ || !info || texture.width == 0 ||
        texture.height == 0 || info->bytesPerBlock > sizeof border_) {
        return false;
    }
    texture_ = texture;
    sampler_ = sampler;
    target_ = format;
    // Only the choice is reset; the converted copy in whole_ stays, so a later ConvertWholeTexture
    // can reuse it.
    useWhole_ = false;
    targetBytes_ = info->bytesPerBlock;
    fullBits_ = WriteMaskBits(format, D3D12_COLOR_WRITE_ENABLE_ALL);

    // The border colour as the format returns it, through the mapping, as the target stores it.
    alignas(16) float planes[4 * N] = {};
    float border[4];
    BorderForFormat(sampler.border, texture.format, border);
    // Pixel 0 of each plane, which is why the index steps by N.
    for (uint32_t c = 0; c < 4; ++c) planes[c * N] = border[c];
    ApplyMapping(texture.mapping, 1, planes);
    store_(planes, N, 1, border_, fullBits_);

    // Where each channel converts on its own from one byte to one byte, 256 conversions make a table
    // that gives the same bytes for any texel: run the general conversion on texels whose four bytes
    // are all v, and each output byte is the table entry of its channel's source byte.
    useLut_ = false;
    const uint32_t* source = ChannelBytes8888(texture.format);
    const uint32_t* target = ChannelBytes8888(format);
    // Another mapping could feed an output channel from a different source channel or a constant,
    // which the per-channel table does not model.
    if (source && target && IsDefaultMapping(texture.mapping)) {
        uint8_t texels[256][4];
        const uint8_t* addresses[N];
        uint8_t converted[256][4];
        for (uint32_t v = 0; v < 256; ++v) std::memset(texels[v], static_cast<int>(v), 4);
        // Each pass converts a full N texels, so N has to divide 256 evenly.
        for (uint32_t first = 0; first < 256; first += N) {
            for (uint32_t i = 0; i < N; ++i) addresses[i] = texels[first + i];
            // useLut_ is still false here, so this takes the general path; set earlier, it would
            // read the table being built.
            Convert(addresses, N, converted[first]);
        }
        for (uint32_t channel = 0; channel < 4; ++channel) {
            const uint32_t out = target[channel];
            // From RGBA to BGRA, red has source byte 0 and output byte 2, so shift_[2] is 0 and
            // lut_[2] holds the red conversion.
            shift_[out] = 8 * source[channel];
            for (uint32_t v = 0; v < 256; ++v) lut_[out][v] = converted[v][out];
        }
        useLut_ = true;
    }
    return true;
}

// Turns texels at arbitrary addresses into tightly packed target texels. The general path uses
// planes of N pixels, so count must not exceed N.
void TexelCopy::Convert(const uint8_t* const* texels, uint32_t count, uint8_t* dst) const {
    if (useLut_) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t s;
            // Shifts address bytes by their position in memory, which relies on a little-endian
            // load and store.
            std::memcpy(&s, texels[i], 4);
            const uint32_t out = uint32_t{lut_[0][(s >> shift_[0]) & 0xFF]} |
                                 uint32_t{lut_[1][(s >> shift_[1]) & 0xFF]} << 8 |
                                 uint32_t{lut_[2][(s >> shift_[2]) & 0xFF]} << 16 |
                                 uint32_t{lut_[3][(s >> shift_[3]) & 0xFF]} << 24;
            std::memcpy(dst + size_t{i} * 4, &out, 4);
        }
        return;
    }
    alignas(16) float planes[4 * N];
    texture_.load(texels, count, planes, N);
    ApplyMapping(texture_.mapping, count, planes);
    store_(planes, N, count, dst, fullBits_);
}

// Converts columns begin up to, but not including, end. Both must lie inside the texture, as no
// address mode is applied here.
void TexelCopy::ConvertRow(int32_t row, int32_t begin, int32_t end, uint8_t* slots) const {
    const uint8_t* source = texture_.data + size_t(row) * texture_.rowPitch;
    const uint8_t* addresses[N] = {};
    for (int32_t x = begin; x < end; x += static_cast<int32_t>(N)) {
        const auto count = static_cast<uint32_t>(std::min<int32_t>(static_cast<int32_t>(N), end - x));
        for (uint32_t i = 0; i < count; ++i) addresses[i] = source + (size_t(x) + i) * texture_.bytesPerTexel;
        Convert(addresses, count, slots + (size_t(x) + 1) * targetBytes_);
    }
}

// Compares where the texture lies and how it is read, not its contents; changed texels are noticed
// only through ForgetIfWritten. Address modes are left out because the converted rows do not
// depend on them.
bool TexelCopy::WholeTextureMatches() const {
    const BoundTexture& t = whole_.texture;
    return whole_.valid && t.data == texture_.data && t.rowPitch == texture_.rowPitch &&
           t.width == texture_.width && t.height == texture_.height && t.format == texture_.format &&
           t.mapping == texture_.mapping && whole_.target == target_ &&
           std::memcmp(whole_.border, border_, sizeof border_) == 0;
}

bool TexelCopy::ConvertWholeTexture(uint64_t pixels, ThreadPool& pool) {
    useWhole_ = false;
    // Converting everything is worthwhile only if at least as many pixels are drawn as there are
    // texels: a 256 x 256 texture needs 65536.
    if (uint64_t{texture_.width} * texture_.height > pixels)
        return false;
    if (!WholeTextureMatches()) {
        // Cleared before the buffer is touched, so that a half-converted copy never counts as
        // valid.
        whole_.valid = false;
        whole_.rowBytes = (size_t{texture_.width} + 1) * targetBytes_;
        if (whole_.slots.size() < whole_.rowBytes * texture_.height)
            whole_.slots.resize(whole_.rowBytes * texture_.height);
        // Rounds up: 100 rows make 7 tasks, the last covering rows 96 to 99.
        const uint32_t tasks = (texture_.height + kWholeRowsPerTask - 1) / kWholeRowsPerTask;
        // Tasks write separate rows of a buffer already at its final size, so they need no lock.
        // ParallelFor returns after the last one, and only then is the copy marked valid.
        pool.ParallelFor(tasks, [&](uint32_t task) {
            const uint32_t first = task * kWholeRowsPerTask;
            const uint32_t last = std::min(first + kWholeRowsPerTask, texture_.height);
            for (uint32_t row = first; row < last; ++row) {
                uint8_t* slots = whole_.slots.data() + row * whole_.rowBytes;
                std::memcpy(slots, border_, targetBytes_);
                ConvertRow(static_cast<int32_t>(row), 0, static_cast<int32_t>(texture_.width), slots);
            }
        });
        whole_.texture = texture_;
        whole_.target = target_;
        std::memcpy(whole_.border, border_, sizeof border_);
        whole_.valid = true;
    }
    useWhole_ = true;
    return true;
}

void TexelCopy::ForgetIfWritten(const uint8_t* begin, const uint8_t* end) {
    const BoundTexture& t = whole_.texture;
    if (!whole_.valid)
        return;
    const uint8_t* first = t.data;
    const uint8_t* last = t.data + size_t{t.rowPitch} * t.height;
    // Both ranges exclude their end, so a write that stops exactly at the first texel keeps the
    // copy.
    if (begin < last && first < end)
        whole_.valid = false;
}

// Makes columns lo to hi, both inclusive, available in the cache, or returns false when that would
// convert too many texels for the batch.
bool TexelCopy::Cover(int32_t row, int32_t lo, int32_t hi, uint32_t count, RowCache& cache) const {
    if (cache.row_ == row && lo >= cache.begin_ && hi < cache.end_)
        return true;
    // At most two conversions per pixel: for 16 pixels the budget is 32, so columns 10 to 40 (31
    // texels) are converted and 10 to 50 (41) are not.
    const int64_t budget = 2 * int64_t{count};
    if (cache.row_ == row) {
        // Extend the converted range when the texels it adds are few.
        const int32_t begin = std::min(lo, cache.begin_);
        const int32_t end = std::max(hi + 1, cache.end_);
        // The cached range must stay contiguous, so a gap counts as well: extending 0 to 19 by
        // columns 24 to 31 adds 12 texels, not 8.
        if (int64_t{end} - begin - (int64_t{cache.end_} - cache.begin_) <= budget) {
            if (begin < cache.begin_)
                ConvertRow(row, begin, cache.begin_, cache.slots_);
            if (end > cache.end_)
                ConvertRow(row, cache.end_, end, cache.slots_);
            cache.begin_ = begin;
            cache.end_ = end;
            return true;
        }
    }
    // Also reached when the same row was too costly to extend; the new range then replaces the old
    // one if it fits the budget.
    if (int64_t{hi} - lo + 1 > budget)
        return false;
    ConvertRow(row, lo, hi + 1, cache.slots_);
    cache.row_ = row;
    cache.begin_ = lo;
    cache.end_ = hi + 1;
    return true;
}

void TexelCopy::FillBorder(uint32_t count, uint8_t* dst) const {
    for (uint32_t i = 0; i < count; ++i) std::memcpy(dst + size_t{i} * targetBytes_, border_, targetBytes_);
}

// Takes positions before addressing, as TexelIndices returns them, and applies the address modes
// itself.
void TexelCopy::WriteEach(const int32_t* xs, const int32_t* ys, uint32_t count, uint8_t* dst) const {
    const uint8_t* addresses[N] = {};
    bool border[N];
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t tx = Address(xs[i], texture_.width, sampler_.addressU);
        const int32_t ty = Address(ys[i], texture_.height, sampler_.addressV);
        border[i] = tx < 0 || ty < 0;
        addresses[i] =
            border[i] ? kZeroTexel
                      : texture_.data + size_t(ty) * texture_.rowPitch + size_t(tx) * texture_.bytesPerTexel;
    }
    Convert(addresses, count, dst);
    // Replaces what was converted from the placeholder texel, so this has to follow Convert.
    for (uint32_t i = 0; i < count; ++i) {
        if (border[i])
            std::memcpy(dst + size_t{i} * targetBytes_, border_, targetBytes_);
    }
}

// Needs between 1 and N pixels. Batches that stay on one row can use converted rows; others go
// pixel by pixel.
void TexelCopy::WriteBatch(const float* u, const float* v, uint32_t count, uint8_t* dst,
                           RowCache& cache) const {
    int32_t xs[N];
    int32_t ys[N];
    TexelIndices(u, count, texture_.width, xs);
    TexelIndices(v, count, texture_.height, ys);
    bool oneRow = true;
    // Compares rows before addressing, so rows that differ here but wrap to the same one take the
    // slower path with the same result.
    for (uint32_t i = 1; i < count; ++i) oneRow &= ys[i] == ys[0];
    if (!oneRow)
        return WriteEach(xs, ys, count, dst);
    const int32_t row = Address(ys[0], texture_.height, sampler_.addressV);
    if (row < 0)
        return FillBorder(count, dst);

    // Columns through the address mode (-1: border), and the range of those inside the texture.
    int32_t lo = INT32_MAX;
    int32_t hi = INT32_MIN;
    bool inside = true;
    for (uint32_t i = 0; i < count; ++i) {
        // The unsigned cast makes negative columns fail the test too.
        inside &= static_cast<uint32_t>(xs[i]) < texture_.width;
        lo = std::min(lo, xs[i]);
        hi = std::max(hi, xs[i]);
    }
    int32_t addressed[N];
    const int32_t* columns = xs;
    if (!inside) {
        // The range is rebuilt from addressed columns, leaving out border ones. If all are border,
        // lo stays above hi.
        lo = INT32_MAX;
        hi = INT32_MIN;
        for (uint32_t i = 0; i < count; ++i) {
            addressed[i] = Address(xs[i], texture_.width, sampler_.addressU);
            if (addressed[i] >= 0) {
                lo = std::min(lo, addressed[i]);
                hi = std::max(hi, addressed[i]);
            }
        }
        columns = addressed;
    }
    if (useWhole_)
        return Gather(whole_.slots.data() + size_t(row) * whole_.rowBytes, columns, count, dst);
    // With lo above hi only slot 0 is read, so the cache may hold any row. WriteEach gets xs, not
    // columns, because it does its own addressing.
    if (lo <= hi && !Cover(row, lo, hi, count, cache))
        return WriteEach(xs, ys, count, dst);
    Gather(cache.slots_, columns, count, dst);
}

void TexelCopy::Gather(const uint8_t* slots, const int32_t* columns, uint32_t count, uint8_t* dst) const {
    switch (targetBytes_) {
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
    // Uses the same snapping as WriteBatch, so both choose the same row for the same v.
    TexelIndices(&v, 1, texture_.height, &index);
    return Address(index, texture_.height, sampler_.addressV);
}

// The result does not depend on the row, so one set of columns can serve many WriteRun calls.
void TexelCopy::ColumnsAt(const float* u, uint32_t count, int32_t* columns) const {
    TexelIndices(u, count, texture_.width, columns);
    for (uint32_t i = 0; i < count; ++i) {
        if (static_cast<uint32_t>(columns[i]) >= texture_.width)
            columns[i] = Address(columns[i], texture_.width, sampler_.addressU);
    }
}

void TexelCopy::WriteRun(int32_t row, const int32_t* columns, uint32_t count, uint8_t* dst) const {
    // A negative row is what RowAt returns for the border, and it makes the whole run border.
    if (row < 0)
        return FillBorder(count, dst);
    Gather(whole_.slots.data() + size_t(row) * whole_.rowBytes, columns, count, dst);
}

}  // namespace sw
