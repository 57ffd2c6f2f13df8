// Step two of a load: the pixels, in the planned format and size, in one allocation of the final
// size filled in one pass — copied from the frame, or through the scaler, the converter, or both.
#pragma once

#include "render/TexturePlan.h"

#include <memory>

namespace texture {

// E_OUTOFMEMORY when the array cannot be had; E_UNEXPECTED when the imaging component cannot convert
// between the formats; otherwise its own failures.
HRESULT ProducePixels(IWICImagingFactory* factory, const TexturePlan& plan,
                      std::unique_ptr<uint8_t[]>* pixels);

}  // namespace texture
