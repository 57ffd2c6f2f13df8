// The image scene's pictures, made for each run (nothing large is kept in the repository): 8- and
// 16-bit PNGs, a JPEG, pictures smaller and larger than the targets, wider and taller than square.
#pragma once

#include <string>

namespace rendercheck {

// Writes every picture RenderCases() names into `folder`; false, with `problem` set, on failure.
bool WritePictures(const std::string& folder, std::string* problem);

}  // namespace rendercheck
