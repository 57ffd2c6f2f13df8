#include "RenderCases.h"

namespace rendercheck {

namespace {

struct SurfaceFormat {
    UINT code;
    DXGI_FORMAT format;
};
constexpr SurfaceFormat kFormats[] = {
    {21, DXGI_FORMAT_B8G8R8A8_UNORM},      {22, DXGI_FORMAT_B8G8R8X8_UNORM},
    {31, DXGI_FORMAT_R10G10B10A2_UNORM},   {32, DXGI_FORMAT_R8G8B8A8_UNORM},
    {113, DXGI_FORMAT_R16G16B16A16_FLOAT},
};

struct TargetSize {
    UINT width;
    UINT height;
};
// A headset mode, and a small odd size. A height of 4k + 2 puts the triangle's apex on a pixel centre
// and runs its base through a row of them, where the top-left rule decides the coverage.
constexpr TargetSize kSizes[] = {{2160, 1200}, {77, 46}};

struct Scene {
    std::string name;
    SceneKind kind;
    std::vector<UINT> frames;
    std::wstring picture;
    std::wstring nextPicture;
};

std::vector<Scene> Scenes() {
    return {
        // Frame 250 shows the background well into its animation.
        {"triangle", SceneKind::Triangle, {1, 2, 3, 250}, L"", L""},
        {"dsc", SceneKind::Dsc, {1}, L"", L""},
        {"stripes", SceneKind::Stripes, {1}, L"", L""},
        {"image-gradient-8bit", SceneKind::Image, {1}, L"gradient-8bit.png", L""},
        {"image-ramp-16bit", SceneKind::Image, {1}, L"ramp-16bit.png", L""},
        {"image-photo", SceneKind::Image, {1}, L"photo.jpg", L""},
        {"image-large", SceneKind::Image, {1}, L"large.png", L""},
        // Starts on the JPEG; frame 2 is the first to show the picture asked for.
        {"image-second", SceneKind::Image, {2}, L"photo.jpg", L"second.png"},
    };
}

}  // namespace

std::vector<RenderCase> RenderCases() {
    std::vector<RenderCase> cases;
    for (const Scene& scene : Scenes()) {
        for (const TargetSize& size : kSizes) {
            for (const SurfaceFormat& format : kFormats) {
                cases.push_back({scene.name, scene.kind, size.width, size.height, format.code, format.format,
                                 scene.frames, scene.picture, scene.nextPicture});
            }
        }
    }
    // The frame timer's timestamp queries, on one small target: last, so the triangles before it
    // animate as they would without it.
    cases.push_back({"triangle-timed",
                     SceneKind::Triangle,
                     77,
                     46,
                     32,
                     DXGI_FORMAT_R8G8B8A8_UNORM,
                     {1, 2, 3},
                     L"",
                     L"",
                     true});
    return cases;
}

std::string FrameFileName(const RenderCase& renderCase, UINT frame) {
    return renderCase.scene + "-" + std::to_string(renderCase.width) + "x" +
           std::to_string(renderCase.height) + "-" + std::to_string(renderCase.formatCode) + "-" +
           std::to_string(frame) + ".png";
}

}  // namespace rendercheck
