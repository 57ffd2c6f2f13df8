// The render check's Linux side: draws every render case through the tool's renderers on the software
// GPU, writes its own PNGs, and holds each to the same frame drawn by the system's Direct3D 12.
//   render-compare pictures <pictures folder>     writes the image scene's pictures, first
//   render-compare [--their-16-bit-swapped] <their frames folder> <our frames folder> <pictures folder>
// --their-16-bit-swapped: their 16-bit PNGs hold each sample's bytes the wrong way round, as Wine 8's
// PNG encoder writes WIC's 64bppRGBA.
// In the image scenes, pixels whose point sample lies within 1/256 texel of a texel edge may differ
// (TexelEdges.h). Scenes left out by name are compared and reported without failing the check.
// Any message of the software GPU's validation fails the check too.
#include <windows.h>
#include <d3d12.h>
#include <dxgi.h>
#include <objbase.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>
#include <sw_driver.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FrameComparison.h"
#include "RenderCases.h"
#include "SceneDrawing.h"
#include "TexelEdges.h"
#include "linux/PictureFiles.h"
#include "linux/PngFile.h"

using Microsoft::WRL::ComPtr;
namespace fs = std::filesystem;

namespace {

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

rendercheck::SampleRule RuleFor(DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return rendercheck::SampleRule::WithinOneTenBitStep;
        case DXGI_FORMAT_R16G16B16A16_FLOAT:
            return rendercheck::SampleRule::HalfFloatRounding;
        default:
            return rendercheck::SampleRule::Equal;
    }
}

// The image scene's point samples near a texel edge, where either texel is right; none elsewhere.
std::vector<bool> PixelsEitherWay(const rendercheck::RenderCase& renderCase) {
    if (renderCase.kind != rendercheck::SceneKind::Image)
        return {};
    const std::wstring& shown = renderCase.nextPicture.empty() ? renderCase.picture : renderCase.nextPicture;
    const rendercheck::PictureSize size = rendercheck::SizeOfPicture(shown);
    return rendercheck::PixelsNearTexelEdges(renderCase.width, renderCase.height, size.width, size.height);
}

// Compared and reported, never failing the check. image-photo: JPEG decoders may differ (the standard
// bounds the inverse DCT's error, not its result), and Wine's decodes a few texels one level apart
// from ours.
bool LeftOut(const rendercheck::RenderCase& renderCase) {
    return renderCase.scene == "image-photo";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "pictures") {
        std::string problem;
        fs::create_directories(argv[2]);
        if (rendercheck::WritePictures(argv[2], &problem))
            return 0;
        fprintf(stderr, "render-compare: %s\n", problem.c_str());
        return 1;
    }
    bool theirSwapped = false;
    if (argc == 5 && std::string(argv[1]) == "--their-16-bit-swapped") {
        theirSwapped = true;
        ++argv;
        --argc;
    }
    if (argc != 4) {
        fprintf(stderr,
                "usage: render-compare pictures <pictures folder>\n"
                "       render-compare <their frames folder> <our frames folder> <pictures folder>\n");
        return 2;
    }
    const fs::path theirs = argv[1];
    const fs::path ours = argv[2];
    const std::wstring pictures = Widen(fs::path(argv[3]).string() + "/");
    fs::create_directories(ours);
    // The image renderer's loader uses WIC, as in the tool.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        fprintf(stderr, "render-compare: COM could not be initialised\n");
        return 1;
    }
    // Before the first device: the software GPU's validation writes here.
    const fs::path debugLog = ours / "validation.log";
    fs::remove(debugLog);
    setenv("D3D12_DEBUG_LOG", debugLog.c_str(), 1);
    ComPtr<ID3D12Debug> debug;
    if (FAILED(D3D12GetDebugInterface(IID_PPV_ARGS(&debug)))) {
        fprintf(stderr, "render-compare: no debug interface\n");
        return 1;
    }
    debug->EnableDebugLayer();
    ComPtr<IDXGIAdapter1> adapter;
    if (FAILED(SwRegisterAdapter(L"Render check GPU", LUID{0x5C, 0}, D3D_FEATURE_LEVEL_12_1, 0x5C3B, 0x0100,
                                 &adapter))) {
        fprintf(stderr, "render-compare: the software GPU's adapter could not be registered\n");
        return 1;
    }

    size_t compared = 0;
    size_t differing = 0;
    for (const rendercheck::RenderCase& renderCase : rendercheck::RenderCases()) {
        const rendercheck::SampleRule rule = RuleFor(renderCase.format);
        const std::vector<bool> eitherWay = PixelsEitherWay(renderCase);
        const bool held = !LeftOut(renderCase);
        const bool drawn = rendercheck::DrawCase(
            adapter.Get(), renderCase, pictures, [&](UINT frame, const rendercheck::FrameTexels& texels) {
                const std::string name = rendercheck::FrameFileName(renderCase, frame);
                const rendercheck::PngPixels mine = rendercheck::ToPngPixels(texels);
                rendercheck::PngPixels other;
                std::string problem;
                if (!rendercheck::WritePng((ours / name).string(), mine, &problem) ||
                    !rendercheck::ReadPng((theirs / name).string(), &other, &problem)) {
                    fprintf(stderr, "render-compare: %s\n", problem.c_str());
                    return false;
                }
                if (theirSwapped && other.bitDepth == 16) {
                    for (uint16_t& sample : other.samples) sample = uint16_t(sample << 8 | sample >> 8);
                }
                ++compared;
                const rendercheck::Comparison result =
                    rendercheck::ComparePixels(mine, other, rule, eitherWay);
                if (result.differingPixels != 0) {
                    differing += held ? 1 : 0;
                    printf("render-compare: %s: %zu pixels differ%s, first %s\n", name.c_str(),
                           result.differingPixels, held ? "" : " (left out by name)", result.first.c_str());
                }
                if (result.allowedPixels != 0) {
                    printf(
                        "render-compare: %s: %zu pixels sampled within 1/256 of a texel edge differ, as "
                        "allowed\n",
                        name.c_str(), result.allowedPixels);
                }
                return true;
            });
        if (!drawn) {
            fprintf(stderr, "render-compare: %s at %ux%u, format %u, was not compared\n",
                    renderCase.scene.c_str(), renderCase.width, renderCase.height, renderCase.formatCode);
            return 1;
        }
    }
    const std::string validation = fs::exists(debugLog) ? ReadWhole(debugLog) : "";
    if (!validation.empty())
        fprintf(stderr, "render-compare: the software GPU's validation reported:\n%s", validation.c_str());
    printf("render-compare: %zu frames compared, %zu held to the other side differ\n", compared, differing);
    return differing == 0 && validation.empty() ? 0 : 1;
}
