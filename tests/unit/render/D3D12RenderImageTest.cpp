#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "render/D3D12RenderImage.h"
#include "support/TestSupport.h"
#include "unit/render/RenderTestSupport.h"
#include "unit/render/RendererScenes.h"
#include "unit/wic/ImageFiles.h"

using namespace rendertest;

namespace {

constexpr DXGI_FORMAT kBgra = DXGI_FORMAT_B8G8R8A8_UNORM;

class D3D12RenderImageTest : public RenderTest {
  protected:
    // The loader reaches the imaging component through COM, which the tool initialises in main.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
};

std::wstring Wide(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

// A picture whose every texel has its own colour, so a wrong texel anywhere shows.
Rgb8 DistinctTexel(uint32_t u, uint32_t v) {
    return {uint8_t(10 + 29 * u), uint8_t(240 - 27 * v), uint8_t(60 + 11 * (u + v))};
}
Rgb8 Uniform(Rgb8 colour, uint32_t, uint32_t) {
    return colour;
}
using TexelFn = std::function<Rgb8(uint32_t, uint32_t)>;

// An 8-bit RGB PNG in the test folder; `srgb` adds the sRGB chunk.
std::string WritePicture(const std::string& name, uint32_t width, uint32_t height, const TexelFn& texel,
                         bool srgb = false) {
    wictest::PngFileDescription fileDesc;
    fileDesc.width = width;
    fileDesc.height = height;
    fileDesc.colorType = 2;
    for (uint32_t v = 0; v < height; ++v) {
        for (uint32_t u = 0; u < width; ++u) {
            const Rgb8 c = texel(u, v);
            fileDesc.rows.insert(fileDesc.rows.end(), c.begin(), c.end());
        }
    }
    if (srgb)
        fileDesc.srgbIntent = 0;
    const std::string file = TempFile(name);
    wictest::WritePng(file, fileDesc);
    return file;
}

// What point sampling of a `width` x `height` picture stretched into each half of the target shows at
// pixel (x, y). The tests pick sizes where no pixel centre falls on a texel edge.
Rgb8 ExpectedPixel(UINT x, UINT y, Size target, uint32_t width, uint32_t height, const TexelFn& texel) {
    const double half = target.width / 2.0;
    const double inHalf = x < half ? x + 0.5 : x + 0.5 - half;
    const auto u = uint32_t(inHalf / half * width);
    const auto v = uint32_t((y + 0.5) / target.height * height);
    return texel(u, v);
}

TEST_F(D3D12RenderImageTest, PictureFillsEachEyeHalfWhateverItsShape) {
    struct Case {
        const char* name;
        uint32_t width, height;  // the picture's
        Size target;
        DXGI_FORMAT format;
    };
    const Case cases[] = {
        {"wide", 8, 4, {64, 40}, kBgra},                            // 2:1
        {"tall", 4, 8, {64, 40}, kBgra},                            // 1:2
        {"square", 3, 3, {60, 30}, DXGI_FORMAT_R10G10B10A2_UNORM},  // wider targets of other formats
        {"single", 1, 1, {20, 10}, DXGI_FORMAT_R16G16B16A16_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = WritePicture(std::string(c.name) + ".png", c.width, c.height, DistinctTexel);
        Scene<D3D12RenderImage> scene =
            MakeScene<D3D12RenderImage>({c.target, c.target}, c.format, Wide(file).c_str());
        scene.renderer->Render();
        EXPECT_EQ(scene.renderer->GetPresentIndex(), 1u);
        const Picture picture = scene.Presented();
        ASSERT_EQ(picture.width, c.target.width);
        // Both halves whole, edge to edge: the clear colour shows nowhere.
        EXPECT_EQ(Mismatches(picture,
                             [&](UINT x, UINT y) {
                                 return ExpectedPixel(x, y, c.target, c.width, c.height, DistinctTexel);
                             }),
                  "");
    }
}

TEST_F(D3D12RenderImageTest, QuadsCoverOddTargetsCompletely) {
    // The quads meet at x = W/2, which on an odd width runs through a column of pixel centres: the
    // rasterization rules give that column to one quad, so nothing of the clear colour is left.
    const Rgb8 green = {0, 200, 0};
    const std::string file = WritePicture("green.png", 2, 2, std::bind_front(Uniform, green));
    for (const Size size : {Size{67, 41}, Size{1, 1}, Size{3, 2}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Scene<D3D12RenderImage> scene = MakeScene<D3D12RenderImage>({size, size}, kBgra, Wide(file).c_str());
        scene.renderer->Render();
        EXPECT_EQ(Mismatches(scene.Presented(), [&](UINT, UINT) { return green; }), "");
    }
}

TEST_F(D3D12RenderImageTest, GreyPictureLoadedLaterShowsInShadesOfRed) {
    // The new picture comes back in a one-channel format: the view is rebuilt with it, and the default
    // component mapping reads green and blue as 0.
    const std::string colour = WritePicture("colour.png", 4, 2, DistinctTexel);
    const uint8_t greys[4] = {0, 64, 128, 255};
    wictest::PngFileDescription fileDesc;
    fileDesc.width = 4;
    fileDesc.height = 1;
    fileDesc.colorType = 0;
    fileDesc.rows.assign(greys, greys + 4);
    const std::string grey = TempFile("grey.png");
    wictest::WritePng(grey, fileDesc);

    const Size target = {64, 8};
    Scene<D3D12RenderImage> scene =
        MakeScene<D3D12RenderImage>({target, target}, kBgra, Wide(colour).c_str());
    scene.renderer->Render();
    scene.renderer->SetImageFile(Wide(grey).c_str());
    scene.renderer->Render();
    EXPECT_EQ(Mismatches(scene.Presented(),
                         [&](UINT x, UINT y) {
                             return ExpectedPixel(x, y, target, 4, 1, [&](uint32_t u, uint32_t) {
                                 return Rgb8{greys[u], 0, 0};
                             });
                         }),
              "");
}

TEST_F(D3D12RenderImageTest, SrgbPictureIsSampledAsLinearValues) {
    // An sRGB picture is viewed through its sRGB format: sampling turns its values linear, and the
    // UNORM target stores those. The values chosen convert far from a rounding boundary.
    const auto linear = [](uint8_t c) {
        const double s = c / 255.0;
        const double l = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        return uint8_t(std::lround(l * 255.0));
    };
    const Rgb8 texel = {128, 200, 64};
    for (const bool srgb : {true, false}) {
        SCOPED_TRACE(srgb ? "sRGB chunk" : "no sRGB chunk");
        const std::string file =
            WritePicture(srgb ? "srgb.png" : "plain.png", 1, 1, std::bind_front(Uniform, texel), srgb);
        Scene<D3D12RenderImage> scene =
            MakeScene<D3D12RenderImage>({{8, 4}, {8, 4}}, kBgra, Wide(file).c_str());
        scene.renderer->Render();
        const Rgb8 expected = srgb ? Rgb8{linear(128), linear(200), linear(64)} : texel;
        EXPECT_EQ(ToRgb8(scene.Presented().at(5, 2)), expected);
    }
}

TEST_F(D3D12RenderImageTest, RequestsBetweenFramesLoadOnlyTheLastOnce) {
    const Rgb8 red = {200, 0, 0}, blue = {0, 0, 200}, white = {255, 255, 255};
    const std::string first = WritePicture("first.png", 2, 2, std::bind_front(Uniform, red));
    const std::string second = WritePicture("second.png", 2, 2, std::bind_front(Uniform, blue));
    Scene<D3D12RenderImage> scene =
        MakeScene<D3D12RenderImage>({{16, 8}, {16, 8}}, kBgra, Wide(first).c_str());
    scene.renderer->Render();

    // The first request names nothing: had it been loaded, its failure line would show.
    testing::internal::CaptureStderr();
    scene.renderer->SetImageFile(Wide(TempFile("missing.png")).c_str());
    scene.renderer->SetImageFile(Wide(second).c_str());
    scene.renderer->Render();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ToRgb8(scene.Presented().at(3, 3)), blue) << "the frame that serves the request shows it";

    // Taken once: a changed file under the same name shows only when it is requested again.
    WritePicture("second.png", 2, 2, std::bind_front(Uniform, white));
    scene.renderer->Render();
    EXPECT_EQ(ToRgb8(scene.Presented().at(3, 3)), blue);
    scene.renderer->SetImageFile(Wide(second).c_str());
    scene.renderer->Render();
    EXPECT_EQ(ToRgb8(scene.Presented().at(3, 3)), white);
}

TEST_F(D3D12RenderImageTest, RequestThatCannotBeLoadedKeepsThePreviousPicture) {
    const Rgb8 red = {200, 0, 0}, blue = {0, 0, 200};
    const std::string shown = WritePicture("shown.png", 2, 2, std::bind_front(Uniform, red));
    const std::string next = WritePicture("next.png", 2, 2, std::bind_front(Uniform, blue));
    const std::string text = TempFile("notes.png");
    vrdtest::writeFile(text, "not a picture\n");
    const std::string folder = TempFile("folder.png");
    std::filesystem::create_directories(folder);

    // The loader's result passes through unchanged, as the imaging component gives it.
    struct Case {
        const char* name;
        std::string path;
        HRESULT hr;
    };
    const Case cases[] = {
        {"missing file", TempFile("missing.png"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {"empty name", "", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},  // F alone on its line
        {"no picture", text, WINCODEC_ERR_COMPONENTNOTFOUND},
        {"folder", folder, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene<D3D12RenderImage> scene =
            MakeScene<D3D12RenderImage>({{16, 8}, {16, 8}}, kBgra, Wide(shown).c_str());
        scene.renderer->Render();
        testing::internal::CaptureStderr();
        scene.renderer->SetImageFile(Wide(c.path).c_str());
        scene.renderer->Render();
        const std::string failure = testing::internal::GetCapturedStderr();
        const std::string expected = "Failure result " + std::to_string(c.hr) +
                                     " in function D3D12RenderImage::UpdateImageTexture at line [0-9]+\n";
        EXPECT_TRUE(testing::internal::RE::FullMatch(failure, testing::internal::RE(expected))) << failure;
        EXPECT_EQ(ToRgb8(scene.Presented().at(3, 3)), red);

        // Reported once, and the renderer takes the next request as usual.
        testing::internal::CaptureStderr();
        scene.renderer->Render();
        scene.renderer->SetImageFile(Wide(next).c_str());
        scene.renderer->Render();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ToRgb8(scene.Presented().at(3, 3)), blue);
    }
}

TEST_F(D3D12RenderImageTest, PictureRequestedWhileRenderingIsShownWhole) {
    // The console names pictures while the worker renders. Long names make a torn one likely to show:
    // it would name no file and print a failure line.
    const Rgb8 red = {200, 0, 0}, blue = {0, 0, 200};
    const std::string redFile =
        WritePicture(std::string(100, 'r') + ".png", 2, 2, std::bind_front(Uniform, red));
    const std::string blueFile = WritePicture("b.png", 2, 2, std::bind_front(Uniform, blue));
    Scene<D3D12RenderImage> scene =
        MakeScene<D3D12RenderImage>({{16, 8}, {16, 8}}, kBgra, Wide(redFile).c_str());
    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    std::thread console([&] {
        const std::wstring names[2] = {Wide(redFile), Wide(blueFile)};
        for (int i = 0; !done.load(); ++i) scene.renderer->SetImageFile(names[i % 2].c_str());
    });
    for (int frame = 1; frame <= 40; ++frame) {
        scene.renderer->Render();
        const Picture picture = scene.Presented();
        const Rgb8 shown = ToRgb8(picture.at(0, 0));
        EXPECT_TRUE(shown == red || shown == blue) << "frame " << frame;
        EXPECT_EQ(Mismatches(picture, [&](UINT, UINT) { return shown; }), "") << "frame " << frame;
    }
    done = true;
    console.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A picture that cannot be loaded at the start is reported with the loader's line and Initialize
// fails, so the present test can end in order; nothing is rendered.
TEST_F(D3D12RenderImageTest, PictureThatCannotBeLoadedAtStartIsReportedAndInitializeFails) {
    const std::string text = TempFile("start.txt");
    vrdtest::writeFile(text, "not a picture\n");
    for (const std::string& path : {TempFile("missing.png"), text, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        D3D12RenderImage renderer(Adapter(), Wide(path).c_str());
        SharedSurface first(renderer.GetDevice().Get(), 16, 8, kBgra);
        SharedSurface second(renderer.GetDevice().Get(), 16, 8, kBgra);
        const HANDLE handles[] = {first.handle(), second.handle()};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(renderer.Initialize(2, handles, kBgra));
        EXPECT_THAT(
            testing::internal::GetCapturedStderr(),
            testing::MatchesRegex("Failure result -[0-9]+ in function D3D12RenderImage::LoadPipeline at "
                                  "line [0-9]+\n"));
    }
}

}  // namespace
