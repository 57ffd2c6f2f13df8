/*
 * Converts pixels from another bitmap source to a chosen format whenever a caller copies them out.
 * Initialize ties the converter to one source and one destination format, and must succeed before
 * pixels can be pulled. CopyPixels then reads the requested rectangle from the source in strips of
 * about a megabyte and passes each row through m_rows into the caller's buffer. Both methods take
 * m_mutex, because the strip buffer and the row converter are shared between calls.
 */
#include "wic/FormatConverter.h"

#include "wic/CopyPixelsArgs.h"
#include "wic/Palette.h"
#include "wic/PixelFormatTable.h"

#include <algorithm>
#include <new>

namespace sw::wic {
namespace {

// Source bytes pulled per step.
constexpr uint64_t kStripBytes = 1 << 20;

}  // namespace

FormatConverter::~FormatConverter() = default;

HRESULT FormatConverter::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    CopyRequest request;
    HRESULT hr = CheckCopy(rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(m_mutex);
    const WICRect& r = request.rect;
    // The size of one row of the rectangle in the source format, which is also the stride inside
    // m_strip. It is separate from the caller's stride, which applies to converted rows.
    const UINT sourceRowBytes = static_cast<UINT>(RowBytes(m_sourceFormat, UINT(r.Width)));
    // With source rows of 18000 bytes, a strip holds 1048576 / 18000 = 58 rows. A row longer than
    // the strip size would give 0, so at least one row is taken, and never more than the rectangle
    // has.
    const UINT rowsPerStrip =
        static_cast<UINT>(std::clamp<uint64_t>(kStripBytes / sourceRowBytes, 1, UINT(r.Height)));
    try {
        m_strip.resize(size_t(rowsPerStrip) * sourceRowBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (UINT done = 0; done < UINT(r.Height); done += rowsPerStrip) {
        const UINT rows = std::min(rowsPerStrip, UINT(r.Height) - done);
        const WICRect part = {r.X, r.Y + INT(done), r.Width, INT(rows)};
        // The last strip may be shorter, so the buffer size passed is that of the rows actually
        // asked for. If a later strip fails, the rows converted before it stay in the caller's
        // buffer.
        hr = m_source->CopyPixels(&part, sourceRowBytes, rows * sourceRowBytes, m_strip.data());
        if (FAILED(hr))
            return hr;
        for (UINT i = 0; i < rows; ++i)
            m_rows.Convert(m_strip.data() + size_t(i) * sourceRowBytes,
                           request.buffer + size_t(done + i) * request.stride, UINT(r.Width));
    }
    return S_OK;
}

// Dither, palette and palette type are ignored, and the alpha threshold is only checked for its
// range.
HRESULT FormatConverter::Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID destination,
                                    WICBitmapDitherType, IWICPalette*, double alphaThresholdPercent,
                                    WICBitmapPaletteType) {
    if (!source || alphaThresholdPercent < 0.0 || alphaThresholdPercent > 100.0)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    // A converter accepts one successful Initialize. m_source is set at the very end, so a failed
    // attempt does not count and may be repeated.
    if (m_source)
        return WINCODEC_ERR_WRONGSTATE;
    GUID sourceFormat;
    HRESULT hr = source->GetPixelFormat(&sourceFormat);
    if (FAILED(hr))
        return hr;
    if (!RowConverter::CanConvert(sourceFormat, destination))
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    hr = source->GetSize(&m_width, &m_height);
    if (FAILED(hr))
        return hr;

    // The palette is read now and moved into the row converter, so later copies do not ask the
    // source for it again.
    std::vector<WICColor> colors;
    hr = ReadSourcePalette(source, sourceFormat, &colors);
    if (FAILED(hr))
        return hr;
    hr = m_rows.Init(sourceFormat, destination, std::move(colors));
    if (FAILED(hr))
        return hr;
    // The reference is taken after the last step that can fail, so no error path has to release
    // it.
    source->AddRef();
    m_source = source;
    m_sourceFormat = sourceFormat;
    m_format = destination;
    return S_OK;
}

HRESULT FormatConverter::CanConvert(REFWICPixelFormatGUID source, REFWICPixelFormatGUID destination,
                                    BOOL* canConvert) {
    // An unsupported pair is a successful call that answers FALSE; only a null result pointer is
    // an error.
    if (!canConvert)
        return E_INVALIDARG;
    *canConvert = RowConverter::CanConvert(source, destination) ? TRUE : FALSE;
    return S_OK;
}

}  // namespace sw::wic
