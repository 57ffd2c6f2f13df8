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

bool IsIndexed(const GUID& format) {
    const PixelFormatDesc* desc = FindPixelFormat(format);
    return desc && desc->numeric == WICPixelFormatNumericRepresentationIndexed;
}

}  // namespace

FormatConverter::~FormatConverter() {
    if (source_)
        source_->Release();
}

HRESULT FormatConverter::GetSize(UINT* width, UINT* height) {
    if (!width || !height)
        return E_INVALIDARG;
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    *width = width_;
    *height = height_;
    return S_OK;
}

HRESULT FormatConverter::GetPixelFormat(WICPixelFormatGUID* format) {
    if (!format)
        return E_INVALIDARG;
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    *format = format_;
    return S_OK;
}

HRESULT FormatConverter::GetResolution(double* dpiX, double* dpiY) {
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    return source_->GetResolution(dpiX, dpiY);
}

HRESULT FormatConverter::CopyPalette(IWICPalette*) {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
}

HRESULT FormatConverter::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    CopyRequest request;
    HRESULT hr = CheckCopyPixels(width_, height_, format_, rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(mutex_);
    const WICRect& r = request.rect;
    const UINT sourceRowBytes = static_cast<UINT>(RowBytes(sourceFormat_, UINT(r.Width)));
    const UINT rowsPerStrip =
        static_cast<UINT>(std::clamp<uint64_t>(kStripBytes / sourceRowBytes, 1, UINT(r.Height)));
    try {
        strip_.resize(size_t(rowsPerStrip) * sourceRowBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (UINT done = 0; done < UINT(r.Height); done += rowsPerStrip) {
        const UINT rows = std::min(rowsPerStrip, UINT(r.Height) - done);
        const WICRect part = {r.X, r.Y + INT(done), r.Width, INT(rows)};
        hr = source_->CopyPixels(&part, sourceRowBytes, rows * sourceRowBytes, strip_.data());
        if (FAILED(hr))
            return hr;
        for (UINT i = 0; i < rows; ++i)
            rows_.Convert(strip_.data() + size_t(i) * sourceRowBytes,
                          request.buffer + size_t(done + i) * request.stride, UINT(r.Width));
    }
    return S_OK;
}

HRESULT FormatConverter::Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID destination,
                                    WICBitmapDitherType, IWICPalette*, double alphaThresholdPercent,
                                    WICBitmapPaletteType) {
    if (!source || alphaThresholdPercent < 0.0 || alphaThresholdPercent > 100.0)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (source_)
        return WINCODEC_ERR_WRONGSTATE;
    GUID sourceFormat;
    HRESULT hr = source->GetPixelFormat(&sourceFormat);
    if (FAILED(hr))
        return hr;
    if (!RowConverter::CanConvert(sourceFormat, destination))
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    hr = source->GetSize(&width_, &height_);
    if (FAILED(hr))
        return hr;

    std::vector<WICColor> colors;
    if (IsIndexed(sourceFormat)) {
        Palette* palette = new (std::nothrow) Palette;
        if (!palette)
            return E_OUTOFMEMORY;
        hr = source->CopyPalette(palette);
        colors = palette->Colors();
        palette->Release();
        if (FAILED(hr))
            return hr;
    }
    hr = rows_.Init(sourceFormat, destination, std::move(colors));
    if (FAILED(hr))
        return hr;
    source->AddRef();
    source_ = source;
    sourceFormat_ = sourceFormat;
    format_ = destination;
    return S_OK;
}

HRESULT FormatConverter::CanConvert(REFWICPixelFormatGUID source, REFWICPixelFormatGUID destination,
                                    BOOL* canConvert) {
    if (!canConvert)
        return E_INVALIDARG;
    *canConvert = RowConverter::CanConvert(source, destination) ? TRUE : FALSE;
    return S_OK;
}

}  // namespace sw::wic
