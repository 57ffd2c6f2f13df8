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
#include "wic/SourceTransform.h"

#include <mutex>
#include <vector>

namespace sw::wic {

class BitmapScaler final : public SourceTransform<IWICBitmapScaler> {
  public:
    // The format a scaler over `source` reports.
    static GUID OutputFormat(const GUID& source);

    // IWICBitmapSource (size, format, resolution and palette from SourceTransform)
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

    std::mutex m_mutex;
    UINT m_sourceWidth = 0, m_sourceHeight = 0;
    UINT m_sourceRowBytes = 0, m_sourceBits = 0;
    const PixelCodec* m_unpack = nullptr;
    const PixelCodec* m_pack = nullptr;
    std::vector<WICColor> m_palette;
    std::vector<Span> m_columns, m_rows;

    // Source rows [m_stripFirst, m_stripFirst + m_stripRows) as read.
    std::vector<BYTE> m_strip;
    UINT m_stripFirst = 0, m_stripRows = 0;
    // The two most recent narrowed rows (a row can feed two destination rows).
    std::vector<float> m_narrowed[2];
    int64_t m_narrowedRow[2] = {-1, -1};
    int m_next = 0;
    std::vector<float> m_unpacked, m_destination;
    std::vector<BYTE> m_packed;
};

}  // namespace sw::wic
