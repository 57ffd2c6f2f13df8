// The image scene's pictures, made for each run (nothing large is kept in the repository): 8- and
// 16-bit PNGs, a JPEG, pictures smaller and larger than the targets, wider and taller than square.
#pragma once

#include <cstdint>
#include <string>

namespace rendercheck {

struct PictureSize {
    uint32_t width;
    uint32_t height;
};

// The size of a picture WritePictures writes, as the image scene's texture has it (none passes the
// loader's size limit); {0, 0} for a name it does not write.
PictureSize SizeOfPicture(const std::wstring& file);

// Writes every picture RenderCases() names into `folder`; false, with `problem` set, on failure.
bool WritePictures(const std::string& folder, std::string* problem);

}  // namespace rendercheck
