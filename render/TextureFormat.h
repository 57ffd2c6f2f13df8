// The loader's format tables: WIC pixel formats with a DXGI twin, the nearest convertible format for
// the others, the sRGB twins, and the bits-per-pixel query.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <dxgiformat.h>

#include <cstddef>

namespace texture {

// DXGI_FORMAT_UNKNOWN when the WIC format has no direct twin.
DXGI_FORMAT DxgiFormatOf(const WICPixelFormatGUID& format);
// The WIC format to convert to when there is no twin; false when there is none either.
bool NearestConvertible(const WICPixelFormatGUID& format, WICPixelFormatGUID* target);
// The sRGB form of `format` where one exists, else `format`.
DXGI_FORMAT MakeSRGB(DXGI_FORMAT format);
// Bits per pixel as the imaging component reports them; 0 when it does not.
size_t BitsPerPixel(IWICImagingFactory* factory, const WICPixelFormatGUID& format);

}  // namespace texture
