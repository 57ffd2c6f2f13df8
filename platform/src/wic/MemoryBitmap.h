// IWICBitmap holding a copy of caller memory (CreateBitmapFromMemory) or a blank picture
// (CreateBitmap): a source of any format and size for converters and scalers.
#pragma once

#include "wic/WicObject.h"

#include <mutex>
#include <vector>

namespace sw::wic {

class MemoryBitmap final : public WicObject<IWICBitmap, IWICBitmapSource, IUnknown> {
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
    std::mutex mutex_;
    UINT width_ = 0, height_ = 0, stride_ = 0, bitsPerPixel_ = 0;
    GUID format_ = GUID_WICPixelFormatUndefined;
    std::vector<BYTE> pixels_;
    std::vector<WICColor> palette_;
    bool hasPalette_ = false;
    double dpiX_ = 96.0, dpiY_ = 96.0;
};

}  // namespace sw::wic
