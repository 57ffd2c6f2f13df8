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
    bool same_ = false;
    UINT sourceBits_ = 0;
    UINT destinationBits_ = 0;
    RowKernel kernel_ = nullptr;
    const PixelCodec* from_ = nullptr;
    const PixelCodec* to_ = nullptr;
    std::vector<WICColor> palette_;
    std::vector<float> floats_;
};

}  // namespace sw::wic
