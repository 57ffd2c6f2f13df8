#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "render/D3D12RenderVs.h"
#include "unit/render/RenderTestSupport.h"
#include "unit/render/RendererScenes.h"

using namespace rendertest;

namespace {

using D3D12RenderVsTest = RenderTest;

// Each eye's quadrant colours, as the pattern's colour table gives them.
const Rgb8 kOrange = ToRgb8({1.0f, 0.482f, 0.0f, 1.0f});    // upper left
const Rgb8 kPurple = ToRgb8({1.0f, 0.0f, 1.0f, 1.0f});      // upper right
const Rgb8 kYellow = ToRgb8({1.0f, 0.976f, 0.337f, 1.0f});  // lower right
const Rgb8 kBlue = ToRgb8({0.357f, 0.988f, 1.0f, 1.0f});    // lower left
constexpr Rgb8 kWhite = {255, 255, 255};

// One rectangle of the pattern in clip space, written out here rather than taken from the renderer.
struct ClipRect {
    double x0, x1, y0, y1;
    Rgb8 colour;
};
const ClipRect kPattern[] = {
    {-0.655, -0.455, 0.0, 0.26, kOrange},      {-0.435, -0.235, 0.0, 0.26, kPurple},
    {-0.435, -0.235, -0.316, -0.056, kYellow}, {-0.655, -0.455, -0.316, -0.056, kBlue},
    {0.235, 0.435, 0.0, 0.26, kOrange},        {0.455, 0.655, 0.0, 0.26, kPurple},
    {0.455, 0.655, -0.316, -0.056, kYellow},   {0.235, 0.435, -0.316, -0.056, kBlue},
};

// A clip-space coordinate on a target of `size` pixels, snapped to the rasterizer's 1/256 pixel.
double ToPixels(double clip, UINT size, bool flip) {
    const double pixels = (flip ? 1.0 - clip : clip + 1.0) * 0.5 * size;
    return std::round(pixels * 256.0) / 256.0;
}

// The colour the rasterization rules give a pixel: a rectangle covers the centres on its left and
// top edges but not those on its right and bottom edges.
Rgb8 ExpectedPixel(UINT x, UINT y, UINT width, UINT height) {
    const double cx = x + 0.5, cy = y + 0.5;
    for (const ClipRect& r : kPattern) {
        const bool inX = ToPixels(r.x0, width, false) <= cx && cx < ToPixels(r.x1, width, false);
        const bool inY = ToPixels(r.y1, height, true) <= cy && cy < ToPixels(r.y0, height, true);
        if (inX && inY)
            return r.colour;
    }
    return kWhite;
}

TEST_F(D3D12RenderVsTest, EightRectanglesInTheirQuadrantColoursOnWhite) {
    struct Case {
        Size size;
        DXGI_FORMAT format;
    };
    // A headset's mode, a small even size, and odd sizes whose edges fall between pixel centres
    // differently; in both byte orders of an 8-bit target.
    const Case cases[] = {{{2160, 1200}, DXGI_FORMAT_B8G8R8A8_UNORM},
                          {{400, 200}, DXGI_FORMAT_R8G8B8A8_UNORM},
                          {{97, 61}, DXGI_FORMAT_B8G8R8A8_UNORM},
                          {{1001, 333}, DXGI_FORMAT_R8G8B8A8_UNORM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        Scene<D3D12RenderVs> scene = MakeScene<D3D12RenderVs>({c.size, c.size}, c.format);
        scene.renderer->Render();
        const Picture picture = scene.Presented();
        ASSERT_EQ(picture.width, c.size.width);
        EXPECT_EQ(
            Mismatches(picture,
                       [&](UINT x, UINT y) { return ExpectedPixel(x, y, c.size.width, c.size.height); }),
            "");
    }
}

TEST_F(D3D12RenderVsTest, GridsAreCantedTowardsTheMiddleOfThePanel) {
    // On a 2000-pixel-wide target the grids' centres lie at 27.75 % and 72.25 % of the width (555 and
    // 1445), not at 25 % and 75 %: the column gap (0.02 of clip space, 20 pixels) is white there, and
    // the columns reach from 10 to 210 pixels to either side of it.
    Scene<D3D12RenderVs> scene =
        MakeScene<D3D12RenderVs>({{2000, 1000}, {2000, 1000}}, DXGI_FORMAT_B8G8R8A8_UNORM);
    scene.renderer->Render();
    const Picture picture = scene.Presented();
    const UINT upperRow = 400;  // y = 0.2
    const UINT lowerRow = 600;  // y = -0.2
    struct Probe {
        UINT x;
        UINT y;
        Rgb8 colour;
    };
    const Probe probes[] = {
        {555, upperRow, kWhite},
        {555, lowerRow, kWhite},
        {1445, upperRow, kWhite},
        {1445, lowerRow, kWhite},
        {544, upperRow, kOrange},
        {566, upperRow, kPurple},
        {544, lowerRow, kBlue},
        {566, lowerRow, kYellow},
        {1434, upperRow, kOrange},
        {1456, upperRow, kPurple},
        {1434, lowerRow, kBlue},
        {1456, lowerRow, kYellow},
        {346, upperRow, kOrange},
        {344, upperRow, kWhite},
        {764, lowerRow, kYellow},
        {766, lowerRow, kWhite},
        // The row gap, and the middle of the panel between the eyes.
        {455, 514, kWhite},
        {1000, upperRow, kWhite},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ToRgb8(picture.at(p.x, p.y)), p.colour) << "(" << p.x << "," << p.y << ")";
}

TEST_F(D3D12RenderVsTest, EveryFrameShowsTheSamePicture) {
    Scene<D3D12RenderVs> scene = MakeScene<D3D12RenderVs>({{120, 64}, {120, 64}}, DXGI_FORMAT_B8G8R8A8_UNORM);
    std::optional<Picture> first;
    for (int frame = 1; frame <= 4; ++frame) {
        scene.renderer->Render();
        const Picture picture = scene.Presented();
        if (!first) {
            first = picture;
            continue;
        }
        EXPECT_EQ(Mismatches(picture, [&](UINT x, UINT y) { return ToRgb8(first->at(x, y)); }), "")
            << "frame " << frame;
    }
}

}  // namespace
