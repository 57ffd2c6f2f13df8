// The stripe pattern renderer of -vspattern: for each eye half, a 2 x 2 grid of coloured rectangles
// canted towards the middle of the panel, on white. Every frame is the same picture.
#pragma once

#include "render/FixedSceneRenderer.h"

class D3D12RenderVs : public FixedSceneRenderer {
  public:
    // Creates the device on `adapter`; a failure ends the program.
    explicit D3D12RenderVs(IDXGIAdapter* adapter);

    // Records, submits and waits for one frame into render target m_frameIndex.
    void Render();
};
