// Converts rows of pixels from one WIC format to another: an integer kernel where one exists, else
// through the float form of PixelCodec.
#pragma once

#include "wic/ConversionKernels.h"
#include "wic/PixelCodec.h"

#include <vector>

namespace sw::wic {

class RowConverter {
  public:
    // True when rows of `source` can be turned into rows of `destination`.
    static bool CanConvert(const GUID& source, const GUID& destination);

    // `palette` is needed for indexed sources.
    HRESULT Init(const GUID& source, const GUID& destination, std::vector<WICColor> palette);
    void Convert(const BYTE* source, BYTE* destination, UINT count);
    // The float path only, whatever kernels exist: the reference the kernels are held to.
    void ConvertThroughFloat(const BYTE* source, BYTE* destination, UINT count);

  private:
    bool m_same = false;
    UINT m_sourceBits = 0;
    UINT m_destinationBits = 0;
    RowKernel m_kernel = nullptr;
    const PixelCodec* m_from = nullptr;
    const PixelCodec* m_to = nullptr;
    std::vector<WICColor> m_palette;
    std::vector<float> m_floats;
};

}  // namespace sw::wic
