// The render check's PNG files on Linux, through libspng: 8- or 16-bit RGBA only.
#pragma once

#include <string>

#include "PngPixels.h"

namespace rendercheck {

// False, with `problem` set, when the file cannot be read or is not 8- or 16-bit.
bool ReadPng(const std::string& path, PngPixels* pixels, std::string* problem);
bool WritePng(const std::string& path, const PngPixels& pixels, std::string* problem);

}  // namespace rendercheck
