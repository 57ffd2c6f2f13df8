// The frames the render check draws, the same list on Windows (the system's Direct3D 12) and on Linux
// (the software GPU): every scene on every surface format the driver hands out, at a headset mode and
// at a small odd size.
#pragma once

#include <windows.h>
#include <dxgiformat.h>

#include <string>
#include <vector>

namespace rendercheck {

enum class SceneKind { Triangle, Dsc, Stripes, Image };

struct RenderCase {
    std::string scene;  // the file names' <scene>: "triangle", "dsc", "stripes", "image-<stem>"
    SceneKind kind;
    UINT width;
    UINT height;
    UINT formatCode;  // the driver's surface format code
    DXGI_FORMAT format;
    std::vector<UINT> frames;  // the frames kept, ascending, counted from 1 as the frame dump counts
    // Image scene: the picture Initialize loads and, when set, the one requested through the F key's
    // path (SetImageFile) before frame 2. File names inside the pictures folder.
    std::wstring picture;
    std::wstring nextPicture;
    // The renderer's GPU frame timer is on, and every frame's resolved timestamps are checked.
    bool timed = false;
};

// In drawing order. The triangle's animation is shared by every triangle renderer of a process, so
// both sides draw the whole list in one process and in this order.
std::vector<RenderCase> RenderCases();

// <scene>-<width>x<height>-<format code>-<frame>.png
std::string FrameFileName(const RenderCase& renderCase, UINT frame);

}  // namespace rendercheck
