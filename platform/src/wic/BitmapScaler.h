// IWICBitmapScaler with Fant (area averaging, linear when growing) and nearest-neighbour modes.
// Work is separable: each source row is unpacked to floats and narrowed to the destination width,
// then rows are blended into each destination row. Source rows are pulled top to bottom in strips
// and each source row is narrowed once, so memory follows the destination width, not the picture.
//
// The output format is the source's where averaging it means something; otherwise (undocumented
// for the imaging component, which only says callers must check): indexed -> 32bppRGBA, sub-byte
// grey -> 8bppGray, CMYK -> 32bppRGBA / 64bppRGBA, RGBE -> 128bppRGBAFloat.
#pragma once

#include "wic/PixelCodec.h"
#include "wic/ResampleSpans.h"
#include "wic/WicObject.h"

#include <mutex>
#include <vector>

namespace sw::wic {

class BitmapScaler final : public WicObject<IWICBitmapScaler, IWICBitmapSource, IUnknown> {
  public:
    // The format a scaler over `source` reports.
    static GUID OutputFormat(const GUID& source);

    // IWICBitmapSource
    HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override;
    HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override;
    HRESULT STDMETHODCALLTYPE GetResolution(double* dpiX, double* dpiY) override;
    HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette* palette) override;
    HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize,
                                         BYTE* buffer) override;
    // IWICBitmapScaler
    HRESULT STDMETHODCALLTYPE Initialize(IWICBitmapSource* source, UINT width, UINT height,
                                         WICBitmapInterpolationMode mode) override;

  private:
    ~BitmapScaler() override;
    void Reset();
    HRESULT ProduceRow(UINT y, float* out);
    HRESULT NarrowedRow(UINT row, const float** narrowed);
    HRESULT FetchSourceRow(UINT row, const BYTE** pixels);

    std::mutex mutex_;
    IWICBitmapSource* source_ = nullptr;
    GUID sourceFormat_ = GUID_WICPixelFormatUndefined;
    GUID format_ = GUID_WICPixelFormatUndefined;
    UINT sourceWidth_ = 0, sourceHeight_ = 0;
    UINT width_ = 0, height_ = 0;
    UINT sourceRowBytes_ = 0, sourceBits_ = 0;
    const PixelCodec* unpack_ = nullptr;
    const PixelCodec* pack_ = nullptr;
    std::vector<WICColor> palette_;
    std::vector<Span> columns_, rows_;

    // Source rows [stripFirst_, stripFirst_ + stripRows_) as read.
    std::vector<BYTE> strip_;
    UINT stripFirst_ = 0, stripRows_ = 0;
    // The two most recent narrowed rows (a row can feed two destination rows).
    std::vector<float> narrowed_[2];
    int64_t narrowedRow_[2] = {-1, -1};
    int next_ = 0;
    std::vector<float> unpacked_, destination_;
    std::vector<BYTE> packed_;
};

}  // namespace sw::wic
