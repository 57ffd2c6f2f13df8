// What the triangle and stripe renderers share: a fixed list of triangles, positions only, drawn with
// one shader pair and no root parameters onto a cleared target. Each renderer brings its scene and
// picks the clear colour of every frame.
#pragma once

#include "render/RendererCore.h"

// A renderer's picture: its shaders and its vertices (x, y, z floats, three per triangle, clockwise on
// the target).
struct FixedScene {
    D3D12_SHADER_BYTECODE vertexShader;
    D3D12_SHADER_BYTECODE pixelShader;
    const void* vertices;
    UINT verticesSize;
};

class FixedSceneRenderer : public RendererCore {
  public:
    // Opens `count` (2 to 4) shared surfaces of `format` as render targets and builds the pipeline;
    // always true (a failure ends the program), like the image renderer's on success.
    bool Initialize(UINT count, const HANDLE* handles, DXGI_FORMAT format);
    void LoadPipeline();

  protected:
    // `names` and `scene` must outlive the renderer.
    FixedSceneRenderer(IDXGIAdapter* adapter, const RendererNames& names, const FixedScene& scene);

    // Records, submits and waits for one frame of the scene on `clearColor`, into render target
    // m_frameIndex.
    void RenderScene(const float clearColor[4]);

  private:
    const FixedScene& m_scene;
};
