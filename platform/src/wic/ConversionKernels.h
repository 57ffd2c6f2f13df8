// Integer row conversions for the pairs that carry most pictures (8- and 16-bit colour to RGBA,
// palette lookups, sub-byte grey). Each gives exactly the bytes of the float path in PixelCodec.
#pragma once

#include <wincodec.h>

namespace sw::wic {

using RowKernel = void (*)(const BYTE* source, BYTE* destination, UINT count, const WICColor* palette,
                           UINT paletteSize);

// Null when the pair has no integer path.
RowKernel FindRowKernel(const GUID& source, const GUID& destination);

}  // namespace sw::wic
