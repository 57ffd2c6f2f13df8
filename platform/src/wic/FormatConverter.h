// IWICFormatConverter: pulls rows from its source in strips and converts them on the way out.
// Dither, palette and alpha threshold only matter for indexed targets, which are not offered.
#pragma once

#include "wic/RowConverter.h"
#include "wic/WicObject.h"

#include <mutex>

namespace sw::wic {

class FormatConverter final : public WicObject<IWICFormatConverter, IWICBitmapSource, IUnknown> {
  public:
    // IWICBitmapSource
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override;
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                         BYTE* buffer) override;
    // IWICFormatConverter
    HRESULT STDMETHODCALLTYPE Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID destination,
                                         WICBitmapDitherType dither, IWICPalette* palette,
                                         double alphaThresholdPercent,
                                         WICBitmapPaletteType paletteType) override;
    HRESULT STDMETHODCALLTYPE CanConvert(REFWICPixelFormatGUID source, REFWICPixelFormatGUID destination,
                                         BOOL* canConvert) override;

  private:
    ~FormatConverter() override;

    std::mutex mutex_;
    IWICBitmapSource* source_ = nullptr;
    GUID sourceFormat_ = GUID_WICPixelFormatUndefined;
    GUID format_ = GUID_WICPixelFormatUndefined;
    UINT width_ = 0;
    UINT height_ = 0;
    RowConverter rows_;
    std::vector<BYTE> strip_;
};

}  // namespace sw::wic
