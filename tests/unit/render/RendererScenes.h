// What the scene tests of every renderer class share: a renderer initialised on driver-like surfaces,
// and the comparison of a whole picture with the expected one.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "unit/render/RenderTestSupport.h"

namespace rendertest {

template <typename Renderer>
struct Scene {
    std::unique_ptr<Renderer> renderer;
    std::vector<std::unique_ptr<SharedSurface>> surfaces;

    ID3D12Resource* target(UINT index) const { return surfaces[index]->resource(); }
    // The target the last Render drew into.
    Picture Presented() const { return ReadPicture(target(renderer->GetPresentIndex())); }
};

// A renderer built on the test adapter with `args` after it, initialised on surfaces of the given sizes
// (all of one format), as a present test has it.
template <typename Renderer, typename... Args>
Scene<Renderer> MakeScene(const std::vector<Size>& sizes, DXGI_FORMAT format, const Args&... args) {
    Scene<Renderer> scene;
    scene.renderer = std::make_unique<Renderer>(Adapter(), args...);
    // The driver creates its surfaces on the device that acquired the display: the renderer's.
    const Microsoft::WRL::ComPtr<ID3D12Device> device = scene.renderer->GetDevice();
    std::vector<HANDLE> handles;
    for (const Size& size : sizes) {
        scene.surfaces.push_back(
            std::make_unique<SharedSurface>(device.Get(), size.width, size.height, format));
        handles.push_back(scene.surfaces.back()->handle());
    }
    scene.renderer->Initialize(UINT(handles.size()), handles.data(), format);
    return scene;
}

// The pixels where the picture differs from `expected(x, y)` (an Rgb8), the first few of them
// described; empty when there are none.
template <typename Expected>
std::string Mismatches(const Picture& picture, Expected expected) {
    std::ostringstream out;
    int count = 0;
    for (UINT y = 0; y < picture.height; ++y) {
        for (UINT x = 0; x < picture.width; ++x) {
            const Rgb8 actual = ToRgb8(picture.at(x, y));
            const Rgb8 wanted = expected(x, y);
            if (actual == wanted)
                continue;
            if (++count <= 5) {
                out << " (" << x << "," << y << ") is " << int(actual[0]) << "," << int(actual[1]) << ","
                    << int(actual[2]) << " not " << int(wanted[0]) << "," << int(wanted[1]) << ","
                    << int(wanted[2]);
            }
        }
    }
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels differ:" + out.str();
}

}  // namespace rendertest
