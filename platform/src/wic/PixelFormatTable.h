// What the platform knows about each WIC pixel format: bits per pixel, channels, numeric
// representation and transparency, as IWICPixelFormatInfo reports them.
#pragma once

#include <wincodec.h>

namespace sw::wic {

struct PixelFormatDesc {
    const GUID* guid;
    const wchar_t* name;
    UINT bitsPerPixel;
    UINT channels;
    WICPixelFormatNumericRepresentation numeric;
    bool transparency;
};

// Null for a GUID that is no pixel format known here.
const PixelFormatDesc* FindPixelFormat(const GUID& format);

// Bytes of one row of `width` pixels, rounded up to whole bytes; 0 on an unknown format. 64-bit so
// that callers can test the result against their own limits.
uint64_t RowBytes(const GUID& format, uint64_t width);

// The indexed format of `bitsPerPixel` (1, 2, 4 or 8); null for any other count.
const GUID* IndexedFormat(UINT bitsPerPixel);

}  // namespace sw::wic
