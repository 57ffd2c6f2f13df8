// Each renderer class prints its own name in its failure lines.
#include <gtest/gtest.h>
#include <objbase.h>
#include <sw_driver.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "render/D3D12RenderImage.h"
#include "render/D3D12RenderVs.h"
#include "support/TestSupport.h"
#include "unit/render/RenderTestSupport.h"
#include "unit/render/RendererScenes.h"
#include "unit/wic/ImageFiles.h"

using namespace rendertest;

namespace {

using RendererNamesDeathTest = RenderTest;

std::wstring Picture1x1() {
    wictest::PngFileDescription fileDesc;
    fileDesc.colorType = 0;
    fileDesc.rows = {128};
    const std::string file = TempFile("names.png");
    wictest::WritePng(file, fileDesc);
    return std::wstring(file.begin(), file.end());
}

// Five handles are refused before any is touched; the dump reports a device that cannot be made.
template <typename Renderer, typename... Args>
void ExpectOwnNames(const char* className, const Args&... args) {
    SCOPED_TRACE(className);
    const std::string name = className;
    {
        Renderer renderer(Adapter(), args...);
        EXPECT_EXIT(
            renderer.Initialize(5, nullptr, DXGI_FORMAT_B8G8R8A8_UNORM),
            testing::ExitedWithCode(EXIT_FAILURE),
            "^Failure result -2147024809 in function " + name + "::OpenRenderTargets at line [0-9]+\n$");
    }
    Scene<Renderer> scene = MakeScene<Renderer>({{16, 8}, {16, 8}}, DXGI_FORMAT_B8G8R8A8_UNORM, args...);
    scene.renderer->Render();
    const std::string file = TempFile("names.bmp");
    // Removing the device removes every device of the adapter, so only a child process does it.
    EXPECT_EXIT(
        {
            SwRemoveDevice(scene.renderer->GetDevice().Get(), DXGI_ERROR_DEVICE_HUNG);
            scene.renderer->WriteRenderTargetToBMP(file.c_str());
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "^" + name + "::WriteRenderTargetToBMP: Failed to create D3D11 device\\. Aborting frame dump\\.$");
}

TEST_F(RendererNamesDeathTest, FailureLinesCarryTheClassName) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ExpectOwnNames<D3D12RenderVs>("D3D12RenderVs");
    const std::wstring picture = Picture1x1();
    ExpectOwnNames<D3D12RenderImage>("D3D12RenderImage", picture.c_str());
}

}  // namespace
