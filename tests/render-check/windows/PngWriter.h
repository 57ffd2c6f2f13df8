// Writes a frame's PNG through the system's imaging component (WIC).
#pragma once

#include <string>

#include "PngPixels.h"

namespace rendercheck {

// False, with a line on standard error, when the file cannot be written.
bool WritePng(const std::wstring& path, const PngPixels& pixels);

}  // namespace rendercheck
