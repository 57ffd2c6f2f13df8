// IWICBitmap holding a copy of caller memory (CreateBitmapFromMemory) or a blank picture
// (CreateBitmap): a source of any format and size for converters and scalers.
#pragma once

#include "com/ComObject.h"

#include <wincodec.h>

#include <mutex>
#include <vector>

namespace sw::wic {

class MemoryBitmap final : public ComObject<IWICBitmap, IWICBitmapSource, IUnknown> {
  public:
    // `pixels` null makes a zero-filled bitmap.
    static HRESULT Create(UINT width, UINT height, const GUID& format, UINT stride, UINT bufferSize,
                          const BYTE* pixels, IWICBitmap** bitmap);

    // IWICBitmapSource
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override;
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                         BYTE* buffer) override;
    // IWICBitmap
    HRESULT STDMETHODCALLTYPE Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock) override;
    HRESULT STDMETHODCALLTYPE SetPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE SetResolution(double dpiX, double dpiY) override;

  private:
    std::mutex m_mutex;
    UINT m_width = 0, m_height = 0, m_stride = 0, m_bitsPerPixel = 0;
    GUID m_format = GUID_WICPixelFormatUndefined;
    std::vector<BYTE> m_pixels;
    std::vector<WICColor> m_palette;
    bool m_hasPalette = false;
    double m_dpiX = 96.0, m_dpiY = 96.0;
};

}  // namespace sw::wic
