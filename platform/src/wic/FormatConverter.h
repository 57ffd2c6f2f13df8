// IWICFormatConverter: pulls rows from its source in strips and converts them on the way out.
// Dither, palette and alpha threshold only matter for indexed targets, which are not offered.
#pragma once

#include "wic/RowConverter.h"
#include "wic/SourceTransform.h"

#include <mutex>

namespace sw::wic {

class FormatConverter final : public SourceTransform<IWICFormatConverter> {
  public:
    // IWICBitmapSource (size, format, resolution and palette from SourceTransform)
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

    std::mutex m_mutex;
    RowConverter m_rows;
    std::vector<BYTE> m_strip;
};

}  // namespace sw::wic
