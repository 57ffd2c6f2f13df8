// The stripe pattern renderer of -vspattern: for each eye half, a 2 x 2 grid of coloured rectangles
// canted towards the middle of the panel, on white. Every frame is the same picture.
#pragma once

#include "render/RendererCore.h"

class D3D12RenderVs : public RendererCore {
  public:
    // Creates the device on `adapter`; a failure ends the program.
    explicit D3D12RenderVs(IDXGIAdapter* adapter);

    // Opens `count` (2 to 4) shared surfaces of `format` as render targets and builds the pipeline;
    // always true (a failure ends the program), like the image renderer's on success.
    bool Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format);
    void LoadPipeline();

    // Records, submits and waits for one frame into render target m_frameIndex.
    void Render();
};
