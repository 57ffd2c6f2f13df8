// Step one of a load: from the decoded frame, decide the texture — its size under the size limit,
// the WIC format the pixels must reach, the DXGI format (sRGB or not) and the bytes per row.
#pragma once

#include <windows.h>
#include <wincodec.h>
#include <dxgiformat.h>

#include <cstddef>
#include <cstdint>

namespace texture {

struct TexturePlan {
    IWICBitmapFrameDecode* frame = nullptr;  // not owned
    UINT width = 0, height = 0;              // the frame's
    UINT targetWidth = 0, targetHeight = 0;  // the texture's
    WICPixelFormatGUID sourceFormat = GUID_WICPixelFormatUndefined;
    WICPixelFormatGUID convertFormat = GUID_WICPixelFormatUndefined;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    size_t bitsPerPixel = 0;
    uint64_t rowPitch = 0;   // tight rows
    uint64_t imageSize = 0;  // rowPitch x targetHeight
};

// The largest side a 2D texture may have, used when maxsize is 0.
constexpr size_t kMaxTextureSide = 16384;

// Fails with E_INVALIDARG for a maxsize above 32 bits, ERROR_NOT_SUPPORTED for a pixel format with
// no way to a DXGI format, E_FAIL when the bits per pixel are unknown and ERROR_ARITHMETIC_OVERFLOW
// when a row or the picture would not fit 32 bits.
HRESULT PlanTexture(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, size_t maxsize,
                    unsigned int loadFlags, TexturePlan* plan);

// The target size for a picture of `width` x `height` under `maxsize` (0 = kMaxTextureSide).
void TargetSize(UINT width, UINT height, size_t maxsize, unsigned int loadFlags, UINT* targetWidth,
                UINT* targetHeight);

// Whether the frame's metadata marks it sRGB (default flags: PNG sRGB/gAMA chunks, else the
// colour-space property), with SRGB_DEFAULT as the answer when the metadata says nothing.
bool FrameIsSRGB(IWICBitmapFrameDecode* frame, unsigned int loadFlags);

}  // namespace texture
