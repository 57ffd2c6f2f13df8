// Row conversion between each WIC pixel format and a common form: four floats per pixel (red,
// green, blue, alpha), straight alpha, 1.0 = full intensity. The format converter and the scaler
// are built on these; fast integer paths (ConversionKernels) must give the same bytes.
#pragma once

#include <wincodec.h>

#include <vector>

namespace sw::wic {

// `palette` holds the colours of indexed formats (0xAARRGGBB) and is ignored otherwise.
using UnpackRowFn = void (*)(const BYTE* source, UINT count, const WICColor* palette, UINT paletteSize,
                             float* rgba);
using PackRowFn = void (*)(const float* rgba, UINT count, BYTE* destination);

struct PixelCodec {
    UnpackRowFn unpack;
    PackRowFn pack;  // null for formats that are read but never written (indexed, CMYK)
};

// Null for a format without a codec here.
const PixelCodec* FindPixelCodec(const GUID& format);

}  // namespace sw::wic
