#include "wic/MemoryBitmap.h"

#include "wic/CopyPixelsArgs.h"
#include "wic/Palette.h"
#include "wic/PixelFormatTable.h"

#include <cstring>
#include <new>

namespace sw::wic {
namespace {

// IWICBitmapLock: a window on the bitmap's memory. Locks are not exclusive here: nothing in the
// platform writes through one while another is held.
class BitmapLock final : public WicObject<IWICBitmapLock, IUnknown> {
  public:
    BitmapLock(IWICBitmap* owner, BYTE* data, UINT size, UINT width, UINT height, UINT stride,
               const GUID& format)
        : owner_(owner),
          data_(data),
          size_(size),
          width_(width),
          height_(height),
          stride_(stride),
          format_(format) {
        owner_->AddRef();
    }
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        if (!width || !height)
            return E_INVALIDARG;
        *width = width_, *height = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStride(UINT* stride) override {
        if (!stride)
            return E_INVALIDARG;
        *stride = stride_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataPointer(UINT* size, WICInProcPointer* data) override {
        if (!size || !data)
            return E_INVALIDARG;
        *size = size_, *data = data_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        if (!format)
            return E_INVALIDARG;
        *format = format_;
        return S_OK;
    }

  private:
    ~BitmapLock() override { owner_->Release(); }
    IWICBitmap* owner_;
    BYTE* data_;
    UINT size_, width_, height_, stride_;
    GUID format_;
};

}  // namespace

HRESULT MemoryBitmap::Create(UINT width, UINT height, const GUID& format, UINT stride, UINT bufferSize,
                             const BYTE* pixels, IWICBitmap** bitmap) {
    if (!bitmap)
        return E_INVALIDARG;
    *bitmap = nullptr;
    const PixelFormatDesc* desc = FindPixelFormat(format);
    if (!desc)
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (width == 0 || height == 0)
        return E_INVALIDARG;
    const uint64_t rowBytes = RowBytes(format, width);
    if (pixels) {
        if (stride < rowBytes)
            return E_INVALIDARG;
        if (uint64_t(stride) * (height - 1) + rowBytes > bufferSize)
            return WINCODEC_ERR_INSUFFICIENTBUFFER;
    } else {
        stride = static_cast<UINT>((rowBytes + 3) / 4 * 4);
    }
    if (rowBytes > UINT32_MAX || uint64_t(stride) * height > UINT32_MAX)
        return WINCODEC_ERR_VALUEOVERFLOW;
    auto* made = new (std::nothrow) MemoryBitmap;
    if (!made)
        return E_OUTOFMEMORY;
    try {
        made->pixels_.assign(size_t(stride) * height, 0);
    } catch (const std::bad_alloc&) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    if (pixels) {
        for (UINT y = 0; y < height; ++y)
            std::memcpy(made->pixels_.data() + size_t(y) * stride, pixels + size_t(y) * stride, rowBytes);
    }
    made->width_ = width, made->height_ = height, made->stride_ = stride;
    made->bitsPerPixel_ = desc->bitsPerPixel;
    made->format_ = format;
    *bitmap = made;
    return S_OK;
}

HRESULT MemoryBitmap::GetSize(UINT* width, UINT* height) {
    if (!width || !height)
        return E_INVALIDARG;
    *width = width_, *height = height_;
    return S_OK;
}

HRESULT MemoryBitmap::GetPixelFormat(WICPixelFormatGUID* format) {
    if (!format)
        return E_INVALIDARG;
    *format = format_;
    return S_OK;
}

HRESULT MemoryBitmap::GetResolution(double* dpiX, double* dpiY) {
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    *dpiX = dpiX_, *dpiY = dpiY_;
    return S_OK;
}

HRESULT MemoryBitmap::CopyPalette(IWICPalette* palette) {
    if (!palette)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!hasPalette_)
        return WINCODEC_ERR_PALETTEUNAVAILABLE;
    return palette->InitializeCustom(palette_.data(), static_cast<UINT>(palette_.size()));
}

HRESULT MemoryBitmap::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    CopyRequest request;
    HRESULT hr = CheckCopyPixels(width_, height_, format_, rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(mutex_);
    for (INT y = 0; y < request.rect.Height; ++y) {
        CopyPixelBits(pixels_.data() + size_t(request.rect.Y + y) * stride_, request.rect.X,
                      request.rect.Width, bitsPerPixel_, request.buffer + size_t(y) * request.stride);
    }
    return S_OK;
}

HRESULT MemoryBitmap::Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock) {
    if (!lock || !(flags & (WICBitmapLockRead | WICBitmapLockWrite)))
        return E_INVALIDARG;
    *lock = nullptr;
    WICRect r = {0, 0, INT(width_), INT(height_)};
    if (rect)
        r = *rect;
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || uint64_t(r.X) + r.Width > width_ ||
        uint64_t(r.Y) + r.Height > height_)
        return E_INVALIDARG;
    // The window must start on a whole byte.
    if ((uint64_t(r.X) * bitsPerPixel_) % 8)
        return E_INVALIDARG;
    BYTE* data = pixels_.data() + size_t(r.Y) * stride_ + uint64_t(r.X) * bitsPerPixel_ / 8;
    const UINT size =
        static_cast<UINT>(uint64_t(stride_) * (r.Height - 1) + RowBytes(format_, UINT(r.Width)));
    *lock = new (std::nothrow) BitmapLock(this, data, size, UINT(r.Width), UINT(r.Height), stride_, format_);
    return *lock ? S_OK : E_OUTOFMEMORY;
}

HRESULT MemoryBitmap::SetPalette(IWICPalette* palette) {
    if (!palette)
        return E_INVALIDARG;
    std::vector<WICColor> colors;
    HRESULT hr = PaletteColors(palette, &colors);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(mutex_);
    palette_ = std::move(colors);
    hasPalette_ = true;
    return S_OK;
}

HRESULT MemoryBitmap::SetResolution(double dpiX, double dpiY) {
    std::lock_guard lock(mutex_);
    dpiX_ = dpiX, dpiY_ = dpiY;
    return S_OK;
}

}  // namespace sw::wic
