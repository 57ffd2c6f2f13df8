// The render check's Windows side: draws every render case through the tool's renderers on the
// system's Direct3D 12 (adapter 0) and writes each kept frame as a PNG.
//   render-check.exe <output folder> <pictures folder>
#include <windows.h>
#include <dxgi.h>
#include <objbase.h>
// The interface ids of the Direct3D 12 interfaces, for IID_PPV_ARGS and ComPtr where the compiler has no
// __uuidof of its own.
#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

#include "RenderCases.h"
#include "SceneDrawing.h"
#include "windows/PngWriter.h"

using Microsoft::WRL::ComPtr;

namespace {

std::wstring Widen(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    return wide;
}

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: render-check.exe <output folder> <pictures folder>\n");
        return 2;
    }
    const std::wstring output = WithSeparator(Widen(argv[1]));
    const std::wstring pictures = WithSeparator(Widen(argv[2]));
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        fprintf(stderr, "render check: COM could not be initialised\n");
        return 1;
    }
    ComPtr<IDXGIFactory1> factory;
    ComPtr<IDXGIAdapter1> adapter;
    if (FAILED(CreateDXGIFactory1(IID_PPV_ARGS(&factory))) || FAILED(factory->EnumAdapters1(0, &adapter))) {
        fprintf(stderr, "render check: no DXGI adapter\n");
        return 1;
    }
    int written = 0;
    for (const rendercheck::RenderCase& renderCase : rendercheck::RenderCases()) {
        const bool drawn = rendercheck::DrawCase(
            adapter.Get(), renderCase, pictures, [&](UINT frame, const rendercheck::FrameTexels& texels) {
                const std::string name = rendercheck::FrameFileName(renderCase, frame);
                if (!rendercheck::WritePng(output + Widen(name.c_str()), rendercheck::ToPngPixels(texels)))
                    return false;
                ++written;
                return true;
            });
        if (!drawn) {
            fprintf(stderr, "render check: %s at %ux%u, format %u, was not drawn\n", renderCase.scene.c_str(),
                    renderCase.width, renderCase.height, renderCase.formatCode);
            return 1;
        }
    }
    printf("render check: %d frames written\n", written);
    return 0;
}
