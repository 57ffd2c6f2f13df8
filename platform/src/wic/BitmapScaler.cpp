/*
 * Resamples a source picture on demand, one destination row at a time. CopyPixels asks ProduceRow
 * for each row, which blends source rows already narrowed to the destination width by NarrowedRow,
 * which in turn gets raw rows from FetchSourceRow's strip. Initialize must succeed first: it
 * computes the spans and sizes the working rows. The strip and the two narrowed rows are caches
 * shared by successive calls, so CopyPixels holds the mutex while it uses them.
 */
#include "wic/BitmapScaler.h"

#include "wic/CopyPixelsArgs.h"
#include "wic/Palette.h"
#include "wic/PixelFormatTable.h"

#include "debug/Debug.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sw::wic {
namespace {

// Target size of one read from the source: rows of 4000 bytes come 262 at a time, and a row larger
// than this comes alone.
constexpr uint64_t kStripBytes = 1 << 20;
// A multiple of 8, so each chunk starts on a whole byte at any bit depth: at 1 bit per pixel,
// pixel 4096 is byte 512.
constexpr UINT kChunkPixels = 4096;

}  // namespace

GUID BitmapScaler::OutputFormat(const GUID& source) {
    const PixelFormatDesc* desc = FindPixelFormat(source);
    if (!desc)
        return GUID_WICPixelFormatUndefined;
    if (desc->numeric == WICPixelFormatNumericRepresentationIndexed)
        return GUID_WICPixelFormat32bppRGBA;
    if (source == GUID_WICPixelFormatBlackWhite || source == GUID_WICPixelFormat2bppGray ||
        source == GUID_WICPixelFormat4bppGray)
        return GUID_WICPixelFormat8bppGray;
    if (source == GUID_WICPixelFormat32bppCMYK || source == GUID_WICPixelFormat40bppCMYKAlpha)
        return GUID_WICPixelFormat32bppRGBA;
    if (source == GUID_WICPixelFormat64bppCMYK || source == GUID_WICPixelFormat80bppCMYKAlpha)
        return GUID_WICPixelFormat64bppRGBA;
    if (source == GUID_WICPixelFormat32bppRGBE)
        return GUID_WICPixelFormat128bppRGBAFloat;
    // Results have to be packed again, so a format is kept only if its codec can pack as well as
    // unpack.
    const PixelCodec* codec = FindPixelCodec(source);
    return codec && codec->pack ? source : GUID_WICPixelFormatUndefined;
}

BitmapScaler::~BitmapScaler() = default;

HRESULT BitmapScaler::Initialize(IWICBitmapSource* source, UINT width, UINT height,
                                 WICBitmapInterpolationMode mode) {
    if (!source || width == 0 || height == 0)
        return E_INVALIDARG;
    if (mode != WICBitmapInterpolationModeFant && mode != WICBitmapInterpolationModeNearestNeighbor) {
        SW_UNSUPPORTED("IWICBitmapScaler::Initialize with a mode other than Fant or nearest neighbour");
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    std::lock_guard lock(m_mutex);
    // m_source marks the scaler as initialised. It is set last, so a failed attempt can be
    // repeated but a successful one cannot.
    if (m_source)
        return WINCODEC_ERR_WRONGSTATE;
    HRESULT hr = source->GetPixelFormat(&m_sourceFormat);
    if (FAILED(hr))
        return hr;
    hr = source->GetSize(&m_sourceWidth, &m_sourceHeight);
    if (FAILED(hr))
        return hr;
    m_format = OutputFormat(m_sourceFormat);
    if (m_format == GUID_WICPixelFormatUndefined)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const uint64_t sourceRowBytes = RowBytes(m_sourceFormat, m_sourceWidth);
    // Strides are passed on as 32-bit values, so both row sizes must fit; a size of zero is
    // refused too, as FetchSourceRow divides by it.
    if (sourceRowBytes == 0 || sourceRowBytes > UINT32_MAX || RowBytes(m_format, width) > UINT32_MAX)
        return WINCODEC_ERR_VALUEOVERFLOW;
    hr = ReadSourcePalette(source, m_sourceFormat, &m_palette);
    if (FAILED(hr))
        return hr;
    // Working rows hold four floats per pixel whatever the format. They are allocated here once,
    // leaving only the strip to be sized while copying.
    try {
        m_columns = MakeSpans(m_sourceWidth, width, mode);
        m_rows = MakeSpans(m_sourceHeight, height, mode);
        for (auto& row : m_narrowed) row.assign(size_t(width) * 4, 0.0f);
        m_destination.assign(size_t(width) * 4, 0.0f);
        m_unpacked.assign(size_t(kChunkPixels) * 4, 0.0f);
        m_packed.assign(RowBytes(m_format, width), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // At least one whole source row is held at a time; a row past 1 GiB (hundreds of millions of
    // pixels claimed by a header) is refused rather than made real in memory.
    constexpr uint64_t kMaxSourceRowBytes = uint64_t(1) << 30;
    if (uint64_t(sourceRowBytes) > kMaxSourceRowBytes)
        return E_OUTOFMEMORY;
    m_sourceRowBytes = static_cast<UINT>(sourceRowBytes);
    m_sourceBits = FindPixelFormat(m_sourceFormat)->bitsPerPixel;
    m_unpack = FindPixelCodec(m_sourceFormat);
    m_pack = FindPixelCodec(m_format);
    m_width = width;
    m_height = height;
    // The reference is taken once nothing more can fail, so the early returns above have none to
    // give back.
    source->AddRef();
    m_source = source;
    Reset();
    return S_OK;
}

// Forgets what the caches hold but keeps their memory. m_next can stay as it is, because both
// slots are now equally free.
void BitmapScaler::Reset() {
    m_stripFirst = m_stripRows = 0;
    m_narrowedRow[0] = m_narrowedRow[1] = -1;
}

HRESULT BitmapScaler::FetchSourceRow(UINT row, const BYTE** pixels) {
    if (row < m_stripFirst || row >= m_stripFirst + m_stripRows) {
        // The row must lie inside the source, or the upper bound would fall below 1. The byte
        // count below fits 32 bits: it is at most 1 MiB, or a single row of at most 1 GiB.
        const UINT rows =
            static_cast<UINT>(std::clamp<uint64_t>(kStripBytes / m_sourceRowBytes, 1, m_sourceHeight - row));
        try {
            m_strip.resize(size_t(rows) * m_sourceRowBytes);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        const WICRect rect = {0, INT(row), INT(m_sourceWidth), INT(rows)};
        // The read may overwrite part of the strip and then fail, so the strip counts as empty
        // until it succeeds.
        m_stripRows = 0;
        HRESULT hr = m_source->CopyPixels(&rect, m_sourceRowBytes, rows * m_sourceRowBytes, m_strip.data());
        if (FAILED(hr))
            return hr;
        m_stripFirst = row;
        m_stripRows = rows;
    }
    *pixels = m_strip.data() + size_t(row - m_stripFirst) * m_sourceRowBytes;
    return S_OK;
}

// Unpacks one source row chunk by chunk and gathers each destination column's span from it.
HRESULT BitmapScaler::NarrowedRow(UINT row, const float** narrowed) {
    for (int i = 0; i < 2; ++i) {
        // The slot's number is 64-bit, so the empty mark -1 equals no row number.
        if (m_narrowedRow[i] == row) {
            *narrowed = m_narrowed[i].data();
            return S_OK;
        }
    }
    const BYTE* pixels = nullptr;
    HRESULT hr = FetchSourceRow(row, &pixels);
    if (FAILED(hr))
        return hr;
    // Overwrites the older slot, and only after the fetch succeeded, so a failed read leaves both
    // slots valid.
    float* out = m_narrowed[m_next].data();
    std::fill(out, out + size_t(m_width) * 4, 0.0f);
    UINT column = 0;  // first destination column not yet complete
    for (UINT start = 0; start < m_sourceWidth; start += kChunkPixels) {
        const UINT end = std::min(m_sourceWidth, start + kChunkPixels);
        m_unpack->unpack(pixels + uint64_t(start) * m_sourceBits / 8, end - start, m_palette.data(),
                         static_cast<UINT>(m_palette.size()), m_unpacked.data());
        // A span may cross chunks, so its sum builds up over several passes. A span of source
        // columns 4090 to 4099 gets 4090 to 4095 with weights 0 to 5 from the first chunk, then
        // 4096 to 4099 with weights 6 to 9 from the second. Columns finished earlier give an empty
        // range.
        for (UINT x = column; x < m_width && m_columns[x].first < end; ++x) {
            const Span& span = m_columns[x];
            const UINT from = std::max(span.first, start), to = std::min(span.End(), end);
            float* o = out + size_t(x) * 4;
            for (UINT s = from; s < to; ++s) {
                const float w = span.Weight(s - span.first);
                const float* p = m_unpacked.data() + size_t(s - start) * 4;
                o[0] += w * p[0], o[1] += w * p[1], o[2] += w * p[2], o[3] += w * p[3];
            }
        }
        while (column < m_width && m_columns[column].End() <= end) ++column;
    }
    m_narrowedRow[m_next] = row;
    *narrowed = out;
    // The next miss replaces the other slot. After rows 4 and 5, a destination row needing 5 and 6
    // finds 5 ready, and 6 replaces 4.
    m_next ^= 1;
    return S_OK;
}

HRESULT BitmapScaler::ProduceRow(UINT y, float* out) {
    const Span& span = m_rows[y];
    std::fill(out, out + size_t(m_width) * 4, 0.0f);
    for (UINT k = 0; k < span.count; ++k) {
        const float* narrowed = nullptr;
        // The pointer leads into a cache slot that later calls reuse, so the row is added to the
        // sum before the next one is requested.
        HRESULT hr = NarrowedRow(span.first + k, &narrowed);
        if (FAILED(hr))
            return hr;
        const float w = span.Weight(k);
        for (size_t i = 0; i < size_t(m_width) * 4; ++i) out[i] += w * narrowed[i];
    }
    return S_OK;
}

HRESULT BitmapScaler::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    CopyRequest request;
    HRESULT hr = CheckCopy(rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(m_mutex);
    const WICRect& r = request.rect;
    // Needs whole-byte pixels; OutputFormat has already replaced indexed and 1-, 2- and 4-bit grey
    // formats.
    const UINT bytesPerPixel = FindPixelFormat(m_format)->bitsPerPixel / 8;
    for (UINT i = 0; i < UINT(r.Height); ++i) {
        // The full width is computed even for a narrow rectangle; only the pixels from r.X on are
        // packed and copied.
        hr = ProduceRow(r.Y + i, m_destination.data());
        if (FAILED(hr)) {
            // Drops the cached rows so that the next call reads the source afresh. Rows copied
            // before the failure stay in the caller's buffer.
            Reset();
            return hr;
        }
        m_pack->pack(m_destination.data() + size_t(r.X) * 4, r.Width, m_packed.data());
        std::memcpy(request.buffer + size_t(i) * request.stride, m_packed.data(),
                    size_t(r.Width) * bytesPerPixel);
    }
    return S_OK;
}

}  // namespace sw::wic
