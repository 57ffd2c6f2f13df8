// What the renderer tests share: one registered adapter and a debug log per process, driver-like
// shared surfaces, pixel read-back and the triangle's expected coverage.
#pragma once

#include <windows.h>
#include <d3d12.h>
#include <dxgi.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/D3D12Renderer.h"

namespace rendertest {

// The adapter every renderer in the test process is built on.
IDXGIAdapter* Adapter();
// The file D3D12_DEBUG_LOG names for this process (and for death-test children, which append to it).
std::string DebugLogPath();
// A folder for dump files, removed when the process ends normally.
std::string TempFile(const std::string& name);

// A presentable surface as the driver makes one: a committed texture on a shared heap, created in the
// PRESENT state, and the NT handle it is shared through. The handle is closed on destruction.
class SharedSurface {
  public:
    SharedSurface(ID3D12Device* device, UINT width, UINT height, DXGI_FORMAT format);
    ~SharedSurface();
    SharedSurface(const SharedSurface&) = delete;
    SharedSurface& operator=(const SharedSurface&) = delete;

    ID3D12Resource* resource() const { return m_resource.Get(); }
    HANDLE handle() const { return m_handle; }

  private:
    Microsoft::WRL::ComPtr<ID3D12Resource> m_resource;
    HANDLE m_handle = nullptr;
};

// A renderer initialised on surfaces of the given sizes (all of one format), as a present test has it.
struct RendererSetup {
    std::unique_ptr<D3D12Renderer> renderer;
    std::vector<std::unique_ptr<SharedSurface>> surfaces;
    ID3D12Resource* target(UINT index) const { return surfaces[index]->resource(); }
};
struct Size {
    UINT width;
    UINT height;
};
RendererSetup MakeRenderer(const std::vector<Size>& sizes, DXGI_FORMAT format);

// Checks after every test that the platform logged no validation error.
class RenderTest : public testing::Test {
  protected:
    void TearDown() override;
};

// Every test renders through here. The triangle's colour animation is shared by the whole process, so
// a test of its frames needs to know whether any frame came before.
void RenderFrame(D3D12Renderer& renderer);
int FramesRenderedInProcess();

// Pixels of a surface decoded to floats (R, G, B, A), read through the driver's scan-out hook.
struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<std::array<float, 4>> pixels;
    const std::array<float, 4>& at(UINT x, UINT y) const { return pixels[size_t(y) * width + x]; }
};
Picture ReadPicture(ID3D12Resource* resource);

// A float as an 8-bit UNORM channel stores it (clamped, scaled by 255, rounded half up).
uint8_t ToUnorm8(float value);
using Rgb8 = std::array<uint8_t, 3>;
// The pixel's red, green and blue as 8-bit UNORM values.
Rgb8 ToRgb8(const std::array<float, 4>& pixel);

// Whether the triangle (apex (W/2, H/4), base corners (3W/4, 3H/4) and (W/4, 3H/4)) covers the pixel,
// by exact integer edge functions at the pixel centre and the top-left rule.
bool TriangleCovers(int x, int y, int width, int height);

// The path of an executable found on PATH, or empty.
std::string FindProgram(const std::string& name);

}  // namespace rendertest
