// The triangle renderer of the present tests: a white triangle on a slowly cycling background, or on
// the operator's colour once one is set.
#pragma once

#include "render/BackgroundColor.h"
#include "render/FixedSceneRenderer.h"

class D3D12Renderer : public FixedSceneRenderer {
  public:
    // Creates the device on `adapter`; a failure ends the program.
    explicit D3D12Renderer(IDXGIAdapter* adapter);

    // Records, submits and waits for one frame into render target m_frameIndex.
    void Render();

    // From now on every frame clears to (r, g, b, 1.0). Safe to call while another thread renders.
    void SetBackgroundColor(float r, float g, float b);

  private:
    // Set once, never cleared: the colour also stands for "use the colour instead of the animation".
    BackgroundColor m_backgroundColor;
};
