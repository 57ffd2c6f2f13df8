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

constexpr uint64_t kStripBytes = 1 << 20;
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
    const PixelCodec* codec = FindPixelCodec(source);
    return codec && codec->pack ? source : GUID_WICPixelFormatUndefined;
}

BitmapScaler::~BitmapScaler() {
    if (source_)
        source_->Release();
}

HRESULT BitmapScaler::GetSize(UINT* width, UINT* height) {
    if (!width || !height)
        return E_INVALIDARG;
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    *width = width_;
    *height = height_;
    return S_OK;
}

HRESULT BitmapScaler::GetPixelFormat(WICPixelFormatGUID* format) {
    if (!format)
        return E_INVALIDARG;
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    *format = format_;
    return S_OK;
}

HRESULT BitmapScaler::GetResolution(double* dpiX, double* dpiY) {
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    return source_->GetResolution(dpiX, dpiY);
}

HRESULT BitmapScaler::CopyPalette(IWICPalette*) {
    return WINCODEC_ERR_PALETTEUNAVAILABLE;
}

HRESULT BitmapScaler::Initialize(IWICBitmapSource* source, UINT width, UINT height,
                                 WICBitmapInterpolationMode mode) {
    if (!source || width == 0 || height == 0)
        return E_INVALIDARG;
    if (mode != WICBitmapInterpolationModeFant && mode != WICBitmapInterpolationModeNearestNeighbor) {
        SW_UNSUPPORTED("IWICBitmapScaler::Initialize with a mode other than Fant or nearest neighbour");
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    std::lock_guard lock(mutex_);
    if (source_)
        return WINCODEC_ERR_WRONGSTATE;
    HRESULT hr = source->GetPixelFormat(&sourceFormat_);
    if (FAILED(hr))
        return hr;
    hr = source->GetSize(&sourceWidth_, &sourceHeight_);
    if (FAILED(hr))
        return hr;
    format_ = OutputFormat(sourceFormat_);
    if (format_ == GUID_WICPixelFormatUndefined)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const uint64_t sourceRowBytes = RowBytes(sourceFormat_, sourceWidth_);
    if (sourceRowBytes == 0 || sourceRowBytes > UINT32_MAX || RowBytes(format_, width) > UINT32_MAX)
        return WINCODEC_ERR_VALUEOVERFLOW;
    if (FindPixelFormat(sourceFormat_)->numeric == WICPixelFormatNumericRepresentationIndexed) {
        Palette* palette = new (std::nothrow) Palette;
        if (!palette)
            return E_OUTOFMEMORY;
        hr = source->CopyPalette(palette);
        palette_ = palette->Colors();
        palette->Release();
        if (FAILED(hr))
            return hr;
    }
    try {
        columns_ = MakeSpans(sourceWidth_, width, mode);
        rows_ = MakeSpans(sourceHeight_, height, mode);
        for (auto& row : narrowed_) row.assign(size_t(width) * 4, 0.0f);
        destination_.assign(size_t(width) * 4, 0.0f);
        unpacked_.assign(size_t(kChunkPixels) * 4, 0.0f);
        packed_.assign(RowBytes(format_, width), 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // At least one whole source row is held at a time; a row past 1 GiB (hundreds of millions of
    // pixels claimed by a header) is refused rather than made real in memory.
    constexpr uint64_t kMaxSourceRowBytes = uint64_t(1) << 30;
    if (uint64_t(sourceRowBytes) > kMaxSourceRowBytes)
        return E_OUTOFMEMORY;
    sourceRowBytes_ = static_cast<UINT>(sourceRowBytes);
    sourceBits_ = FindPixelFormat(sourceFormat_)->bitsPerPixel;
    unpack_ = FindPixelCodec(sourceFormat_);
    pack_ = FindPixelCodec(format_);
    width_ = width;
    height_ = height;
    source->AddRef();
    source_ = source;
    Reset();
    return S_OK;
}

void BitmapScaler::Reset() {
    stripFirst_ = stripRows_ = 0;
    narrowedRow_[0] = narrowedRow_[1] = -1;
}

HRESULT BitmapScaler::FetchSourceRow(UINT row, const BYTE** pixels) {
    if (row < stripFirst_ || row >= stripFirst_ + stripRows_) {
        const UINT rows =
            static_cast<UINT>(std::clamp<uint64_t>(kStripBytes / sourceRowBytes_, 1, sourceHeight_ - row));
        try {
            strip_.resize(size_t(rows) * sourceRowBytes_);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        const WICRect rect = {0, INT(row), INT(sourceWidth_), INT(rows)};
        stripRows_ = 0;
        HRESULT hr = source_->CopyPixels(&rect, sourceRowBytes_, rows * sourceRowBytes_, strip_.data());
        if (FAILED(hr))
            return hr;
        stripFirst_ = row;
        stripRows_ = rows;
    }
    *pixels = strip_.data() + size_t(row - stripFirst_) * sourceRowBytes_;
    return S_OK;
}

// Unpacks one source row chunk by chunk and gathers each destination column's span from it.
HRESULT BitmapScaler::NarrowedRow(UINT row, const float** narrowed) {
    for (int i = 0; i < 2; ++i) {
        if (narrowedRow_[i] == row) {
            *narrowed = narrowed_[i].data();
            return S_OK;
        }
    }
    const BYTE* pixels = nullptr;
    HRESULT hr = FetchSourceRow(row, &pixels);
    if (FAILED(hr))
        return hr;
    float* out = narrowed_[next_].data();
    std::fill(out, out + size_t(width_) * 4, 0.0f);
    UINT column = 0;  // first destination column not yet complete
    for (UINT start = 0; start < sourceWidth_; start += kChunkPixels) {
        const UINT end = std::min(sourceWidth_, start + kChunkPixels);
        unpack_->unpack(pixels + uint64_t(start) * sourceBits_ / 8, end - start, palette_.data(),
                        static_cast<UINT>(palette_.size()), unpacked_.data());
        for (UINT x = column; x < width_ && columns_[x].first < end; ++x) {
            const Span& span = columns_[x];
            const UINT from = std::max(span.first, start), to = std::min(span.End(), end);
            float* o = out + size_t(x) * 4;
            for (UINT s = from; s < to; ++s) {
                const float w = span.Weight(s - span.first);
                const float* p = unpacked_.data() + size_t(s - start) * 4;
                o[0] += w * p[0], o[1] += w * p[1], o[2] += w * p[2], o[3] += w * p[3];
            }
        }
        while (column < width_ && columns_[column].End() <= end) ++column;
    }
    narrowedRow_[next_] = row;
    *narrowed = out;
    next_ ^= 1;
    return S_OK;
}

HRESULT BitmapScaler::ProduceRow(UINT y, float* out) {
    const Span& span = rows_[y];
    std::fill(out, out + size_t(width_) * 4, 0.0f);
    for (UINT k = 0; k < span.count; ++k) {
        const float* narrowed = nullptr;
        HRESULT hr = NarrowedRow(span.first + k, &narrowed);
        if (FAILED(hr))
            return hr;
        const float w = span.Weight(k);
        for (size_t i = 0; i < size_t(width_) * 4; ++i) out[i] += w * narrowed[i];
    }
    return S_OK;
}

HRESULT BitmapScaler::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    if (!source_)
        return WINCODEC_ERR_NOTINITIALIZED;
    CopyRequest request;
    HRESULT hr = CheckCopyPixels(width_, height_, format_, rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(mutex_);
    const WICRect& r = request.rect;
    const UINT bytesPerPixel = FindPixelFormat(format_)->bitsPerPixel / 8;
    for (UINT i = 0; i < UINT(r.Height); ++i) {
        hr = ProduceRow(r.Y + i, destination_.data());
        if (FAILED(hr)) {
            Reset();
            return hr;
        }
        pack_->pack(destination_.data() + size_t(r.X) * 4, r.Width, packed_.data());
        std::memcpy(request.buffer + size_t(i) * request.stride, packed_.data(),
                    size_t(r.Width) * bytesPerPixel);
    }
    return S_OK;
}

}  // namespace sw::wic
