// Writes a JPEG through libjpeg. Kept apart from the Windows types, which libjpeg's own INT32 clashes with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendercheck {

// `rgb`: 8-bit R, G, B per pixel, row by row. False, with `problem` set, when the file cannot be written.
bool WriteJpeg(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
               int quality, std::string* problem);

}  // namespace rendercheck
