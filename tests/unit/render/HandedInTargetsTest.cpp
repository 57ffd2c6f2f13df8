// Render targets a caller created itself, handed in instead of the driver's shared surfaces.
#include "render/D3D12Renderer.h"

#include <d3dx12.h>
#include <dxguids/dxguids.h>
#include <gtest/gtest.h>

#include "unit/render/RenderTestSupport.h"

using Microsoft::WRL::ComPtr;
using namespace rendertest;

namespace {

using HandedInTargetsTest = RenderTest;
using HandedInTargetsDeathTest = RenderTest;

constexpr DXGI_FORMAT kRgba = DXGI_FORMAT_R8G8B8A8_UNORM;

// A failed creation marks the test as failed but does not stop it, and the returned ComPtr is then
// null. The texture has one mip level and one sample, starts in the PRESENT state, and carries the
// render-target flag, without which Direct3D allows no render target view of it.
ComPtr<ID3D12Resource> MakeTarget(ID3D12Device* device, UINT width, UINT height) {
    const CD3DX12_HEAP_PROPERTIES heap(D3D12_HEAP_TYPE_DEFAULT);
    const CD3DX12_RESOURCE_DESC desc = CD3DX12_RESOURCE_DESC::Tex2D(kRgba, width, height, 1, 1, 1, 0,
                                                                    D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    ComPtr<ID3D12Resource> target;
    EXPECT_EQ(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                              D3D12_RESOURCE_STATE_PRESENT, nullptr, IID_PPV_ARGS(&target)),
              S_OK);
    return target;
}

TEST_F(HandedInTargetsTest, FramesAreDrawnIntoTheHandedInTargetsWithoutHandles) {
    D3D12Renderer renderer(Adapter());
    ComPtr<ID3D12Resource> targets[] = {MakeTarget(renderer.GetDevice().Get(), 40, 20),
                                        MakeTarget(renderer.GetDevice().Get(), 40, 20)};
    // These are borrowed pointers; the references stay in `targets`, which the read-back after
    // each frame still needs.
    ID3D12Resource* pointers[] = {targets[0].Get(), targets[1].Get()};
    renderer.HandInRenderTargets(2, pointers);
    // Initialize gets a null handle array, so the targets must have been handed in before this
    // call, and its count must equal theirs.
    EXPECT_TRUE(renderer.Initialize(2, nullptr, kRgba));
    renderer.SetBackgroundColor(0.0f, 0.0f, 1.0f);
    for (UINT frame = 0; frame < 2; ++frame) {
        RenderFrame(renderer);
        // Frames alternate from target 1; each shows the background and the triangle at the centre.
        const Picture picture = ReadPicture(targets[(frame + 1) % 2].Get());
        EXPECT_EQ(ToRgb8(picture.at(0, 0)), (Rgb8{0, 0, 255})) << "frame " << frame + 1;
        // In a 40x20 target the triangle runs from its apex at (20, 5) to a base at y = 15, so
        // (20, 10) lies inside it and (0, 0) outside.
        EXPECT_EQ(ToRgb8(picture.at(20, 10)), (Rgb8{255, 255, 255})) << "frame " << frame + 1;
    }
}

TEST_F(HandedInTargetsDeathTest, ACountOtherThanTheHandedInOneEndsTheProgram) {
    D3D12Renderer renderer(Adapter());
    ComPtr<ID3D12Resource> targets[] = {MakeTarget(renderer.GetDevice().Get(), 8, 8),
                                        MakeTarget(renderer.GetDevice().Get(), 8, 8)};
    ID3D12Resource* pointers[] = {targets[0].Get(), targets[1].Get()};
    renderer.HandInRenderTargets(2, pointers);
    // -2147024809 is E_INVALIDARG (0x80070057): two targets were handed in, three are asked for.
    EXPECT_EXIT(renderer.Initialize(3, nullptr, kRgba), testing::ExitedWithCode(EXIT_FAILURE),
                "^Failure result -2147024809 in function D3D12Renderer::OpenRenderTargets at line [0-9]+\n$");
}

}  // namespace
