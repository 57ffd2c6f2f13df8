/*
 * Implements a bitmap that owns its pixels in one zero-initialised vector, with rows m_stride
 * bytes apart. Create checks the caller's sizes, copies the rows and fixes the geometry and
 * format, which no later method changes. CopyPixels copies a rectangle out, while Lock hands out a
 * BitmapLock pointing straight into the vector. The palette and the resolution can be replaced at
 * any time, so m_mutex guards them.
 */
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
class BitmapLock final : public ComObject<IWICBitmapLock, IUnknown> {
  public:
    BitmapLock(IWICBitmap* owner, BYTE* data, UINT size, UINT width, UINT height, UINT stride,
               const GUID& format)
        : m_owner(owner),
          m_data(data),
          m_size(size),
          m_width(width),
          m_height(height),
          m_stride(stride),
          m_format(format) {
        // The lock points into the owner's vector, so it holds a reference until its destructor
        // runs; the memory then outlives a caller that releases the bitmap first.
        m_owner->AddRef();
    }
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
        if (!width || !height)
            return E_INVALIDARG;
        *width = m_width, *height = m_height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStride(UINT* stride) override {
        if (!stride)
            return E_INVALIDARG;
        *stride = m_stride;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataPointer(UINT* size, WICInProcPointer* data) override {
        if (!size || !data)
            return E_INVALIDARG;
        *size = m_size, *data = m_data;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
        if (!format)
            return E_INVALIDARG;
        *format = m_format;
        return S_OK;
    }

  private:
    ~BitmapLock() override { m_owner->Release(); }
    IWICBitmap* m_owner;
    BYTE* m_data;
    UINT m_size, m_width, m_height, m_stride;
    GUID m_format;
};

}  // namespace

// The given stride and bufferSize count only when `pixels` is set; for a blank bitmap both are
// ignored. On failure *bitmap stays null.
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
        // The last row may stop short of the stride. At stride 12 with 9-byte rows, three rows
        // need 12 * 2 + 9 = 33 bytes. The 64-bit product keeps a large stride and height from
        // wrapping past the check.
        if (uint64_t(stride) * (height - 1) + rowBytes > bufferSize)
            return WINCODEC_ERR_INSUFFICIENTBUFFER;
    } else {
        // Rounds the row up to four bytes: three 24-bit pixels take 9 bytes and get a stride of
        // 12.
        stride = static_cast<UINT>((rowBytes + 3) / 4 * 4);
    }
    if (rowBytes > UINT32_MAX || uint64_t(stride) * height > UINT32_MAX)
        return WINCODEC_ERR_VALUEOVERFLOW;
    auto* made = new (std::nothrow) MemoryBitmap;
    if (!made)
        return E_OUTOFMEMORY;
    // The vector throws when memory runs out, and an exception must not cross a COM boundary, so
    // it becomes an HRESULT here and the half-made object is released.
    try {
        made->m_pixels.assign(size_t(stride) * height, 0);
    } catch (const std::bad_alloc&) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    if (pixels) {
        // Copies rowBytes and not the stride, so nothing past the checked size is read from the
        // last row. Padding bytes stay zero.
        for (UINT y = 0; y < height; ++y)
            std::memcpy(made->m_pixels.data() + size_t(y) * stride, pixels + size_t(y) * stride, rowBytes);
    }
    // No lock is needed yet, as the object has not been handed out.
    made->m_width = width, made->m_height = height, made->m_stride = stride;
    made->m_bitsPerPixel = desc->bitsPerPixel;
    made->m_format = format;
    *bitmap = made;
    return S_OK;
}

HRESULT MemoryBitmap::GetSize(UINT* width, UINT* height) {
    if (!width || !height)
        return E_INVALIDARG;
    *width = m_width, *height = m_height;
    return S_OK;
}

HRESULT MemoryBitmap::GetPixelFormat(WICPixelFormatGUID* format) {
    if (!format)
        return E_INVALIDARG;
    *format = m_format;
    return S_OK;
}

HRESULT MemoryBitmap::GetResolution(double* dpiX, double* dpiY) {
    if (!dpiX || !dpiY)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    *dpiX = m_dpiX, *dpiY = m_dpiY;
    return S_OK;
}

HRESULT MemoryBitmap::CopyPalette(IWICPalette* palette) {
    if (!palette)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    // The flag tells a palette that was never set from one that was set with no colours.
    if (!m_hasPalette)
        return WINCODEC_ERR_PALETTEUNAVAILABLE;
    return palette->InitializeCustom(m_palette.data(), static_cast<UINT>(m_palette.size()));
}

HRESULT MemoryBitmap::CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    CopyRequest request;
    HRESULT hr = CheckCopyPixels(m_width, m_height, m_format, rect, stride, bufferSize, buffer, &request);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(m_mutex);
    for (INT y = 0; y < request.rect.Height; ++y) {
        // The source offset starts at the rectangle's first row, the target at row 0: for Y 2 and
        // y 0 they are 2 * m_stride and 0. X goes along in pixels because a pixel can be smaller
        // than a byte.
        CopyPixelBits(m_pixels.data() + size_t(request.rect.Y + y) * m_stride, request.rect.X,
                      request.rect.Width, m_bitsPerPixel, request.buffer + size_t(y) * request.stride);
    }
    return S_OK;
}

HRESULT MemoryBitmap::Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock) {
    if (!lock || !(flags & (WICBitmapLockRead | WICBitmapLockWrite)))
        return E_INVALIDARG;
    *lock = nullptr;
    WICRect r = {0, 0, INT(m_width), INT(m_height)};
    if (rect)
        r = *rect;
    // The signs are tested first, since a negative value would turn huge when widened. The sums
    // are 64-bit: X 3 with Width 2 gives 5 and is refused on a bitmap 4 wide.
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || uint64_t(r.X) + r.Width > m_width ||
        uint64_t(r.Y) + r.Height > m_height)
        return E_INVALIDARG;
    // The window must start on a whole byte.
    if ((uint64_t(r.X) * m_bitsPerPixel) % 8)
        return E_INVALIDARG;
    // For 24-bit pixels at stride 12, X 2 and Y 1 give 12 + 48 / 8 = byte 18.
    BYTE* data = m_pixels.data() + size_t(r.Y) * m_stride + uint64_t(r.X) * m_bitsPerPixel / 8;
    // Counts up to the last row's final pixel, not a full stride: two rows of one 24-bit pixel at
    // stride 12 give 12 + 3 = 15.
    const UINT size =
        static_cast<UINT>(uint64_t(m_stride) * (r.Height - 1) + RowBytes(m_format, UINT(r.Width)));
    *lock =
        new (std::nothrow) BitmapLock(this, data, size, UINT(r.Width), UINT(r.Height), m_stride, m_format);
    return *lock ? S_OK : E_OUTOFMEMORY;
}

HRESULT MemoryBitmap::SetPalette(IWICPalette* palette) {
    if (!palette)
        return E_INVALIDARG;
    std::vector<WICColor> colors;
    // Reads the colours before taking the mutex, so another object's code does not run under it
    // here, and a failure leaves the old palette in place.
    HRESULT hr = PaletteColors(palette, &colors);
    if (FAILED(hr))
        return hr;
    std::lock_guard lock(m_mutex);
    m_palette = std::move(colors);
    m_hasPalette = true;
    return S_OK;
}

HRESULT MemoryBitmap::SetResolution(double dpiX, double dpiY) {
    std::lock_guard lock(m_mutex);
    m_dpiX = dpiX, m_dpiY = dpiY;
    return S_OK;
}

}  // namespace sw::wic
