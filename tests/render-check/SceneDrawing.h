// Draws a render case through the tool's own renderers into render targets the check creates on the
// renderer's device, handed in through RendererCore::HandInRenderTargets.
#pragma once

#include <dxgi.h>

#include <functional>
#include <string>

#include "FrameReadback.h"
#include "RenderCases.h"

namespace rendercheck {

// Draws frames 1 to the last one listed on `adapter`; `keep` receives each listed frame as read back.
// `pictureFolder` holds the image scene's pictures (a path the renderer's loader takes, with the
// trailing separator). False, with a line on standard error, when a read-back fails or the picture
// cannot be loaded; a failing renderer call ends the process with the renderer's own failure line.
bool DrawCase(IDXGIAdapter* adapter, const RenderCase& renderCase, const std::wstring& pictureFolder,
              const std::function<bool(UINT frame, const FrameTexels& texels)>& keep);

}  // namespace rendercheck
