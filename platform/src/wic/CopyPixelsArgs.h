// The argument rules every IWICBitmapSource::CopyPixels here shares: a null rectangle means the whole
// bitmap, the rectangle must lie inside it, the stride must hold one row of the rectangle and the
// buffer every row but the last at full stride plus one row.
#pragma once

#include <wincodec.h>

namespace sw::wic {

struct CopyRequest {
    WICRect rect;
    UINT stride;
    BYTE* buffer;
    UINT rowBytes;  // bytes of one row of the rectangle
};

HRESULT CheckCopyPixels(UINT width, UINT height, const GUID& format, const WICRect* rect, UINT stride,
                        UINT bufferSize, BYTE* buffer, CopyRequest* request);

// Copies `count` pixels of `bitsPerPixel` starting at pixel `first` of `row` to the start of `out`.
void CopyPixelBits(const BYTE* row, UINT first, UINT count, UINT bitsPerPixel, BYTE* out);

}  // namespace sw::wic
