// Writing an 8-bit RGB picture as a PNG file (libspng), quickly rather than small: the capture
// writer keeps up with the panel's rate.
#pragma once

#include "sim/viewers/FrameRgb.h"

#include <string>

namespace sim {

// False, with `problem` set, when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image, std::string& problem);

}  // namespace sim
