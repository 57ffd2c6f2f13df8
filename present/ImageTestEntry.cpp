// The image present test: a picture in both eye halves, and the F key that names the next one.
#include "present/PresentTestEntries.h"

#include "present/ConsoleImageFileKey.h"
#include "present/PresentTestLifecycle.h"
#include "render/D3D12RenderImage.h"

namespace {

constexpr PresentTestNames kImageNames = {"derudiZivuImage", "derudiZivuImage::<lambda_1>::operator ()",
                                          ">>Image Display<<\n\n"};

// The handler holds the renderer by reference and must not outlive it; runPresentTest keeps the
// renderer until after the console has returned. SetImageFile is called on the console's thread,
// while the worker may be rendering.
ConsoleExtras imageFileKey(D3D12RenderImage& renderer) {
    return ConsoleExtras{"  F: show any file\n", [&renderer](int key) {
                             if (key != 'F')
                                 return;
                             // The callback runs only when a whole line was read; at end of input
                             // or for an overlong name the renderer keeps its current picture.
                             readImageFileRequest(kImageNames.test, [&renderer](const wchar_t* path) {
                                 renderer.SetImageFile(path);
                             });
                         }};
}

}  // namespace

bool derudiZivuImage(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                     const DscConfig& dscConfig, const wchar_t* imagePath) {
    PresentTestVariant<D3D12RenderImage> variant;
    // Captures the pointer, not the text, so imagePath must stay valid until the renderer is built
    // inside runPresentTest.
    variant.createRenderer = [imagePath](IDXGIAdapter* adapter) {
        return std::make_unique<D3D12RenderImage>(adapter, imagePath);
    };
    variant.consoleExtras = imageFileKey;
    return runPresentTest(kImageNames, {displayIndex, modeIndex, queued, notify, &dscConfig}, variant);
}
