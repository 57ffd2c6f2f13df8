// The triangle present tests, with and without Display Stream Compression.
#include "present/PresentTestEntries.h"

#include "present/PresentTestLifecycle.h"
#include "render/D3D12Renderer.h"

namespace {

// Runs the triangle scene as two present tests that share one renderer factory and one run
// function. They differ in what they put in the variant: the plain test sets only the factory,
// while the DSC test adds a start colour, colour keys and a DSC configuration.
constexpr PresentTestNames kTriangleNames = {"derudiZivuPresentVsyncTest",
                                             "derudiZivuPresentVsyncTest::<lambda_1>::operator ()",
                                             ">>DerudiZivu Present Test<<\n\n"};
constexpr PresentTestNames kDscNames = {"derudiZivuDscPresentVsyncTest",
                                        "derudiZivuDscPresentVsyncTest::<lambda_1>::operator ()",
                                        ">>DerudiZivu Present Test<<\n\n"};

std::unique_ptr<D3D12Renderer> createTriangleRenderer(IDXGIAdapter* adapter) {
    return std::make_unique<D3D12Renderer>(adapter);
}

// The DSC test's start colour 0x00RRGGBB; 0 keeps the animated background.
void applyStartColor(D3D12Renderer& renderer, uint32_t color) {
    // The test covers all 32 bits but the channels use only the low 24, so 0x01000000 gives a
    // fixed black background where 0 would leave the animation running.
    if (color == 0)
        return;
    // Shifts one byte down and scales it to 0..1: 0x00FF8000 gives red 255/255 = 1.0, green
    // 128/255 = about 0.502 and blue 0.
    const auto channel = [color](int shift) {
        return static_cast<float>(static_cast<float>((color >> shift) & 0xFF) / 255.0);
    };
    renderer.SetBackgroundColor(channel(16), channel(8), channel(0));
}

ConsoleExtras colorKeys(D3D12Renderer& renderer) {
    // The handler keeps a reference, so the renderer must outlive the returned extras. Only
    // capital letters match; other keys change nothing.
    return ConsoleExtras{"  R: red background\n  G: green background\n  B: blue background\n",
                         [&renderer](int key) {
                             if (key == 'R')
                                 renderer.SetBackgroundColor(0.7f, 0.0f, 0.0f);
                             if (key == 'G')
                                 renderer.SetBackgroundColor(0.0f, 0.7f, 0.0f);
                             if (key == 'B')
                                 renderer.SetBackgroundColor(0.0f, 0.0f, 0.7f);
                         }};
}

}  // namespace

bool derudiZivuPresentVsyncTest(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify) {
    PresentTestVariant<D3D12Renderer> variant;
    variant.createRenderer = createTriangleRenderer;
    return runPresentTest(kTriangleNames, {displayIndex, modeIndex, queued, notify, nullptr}, variant);
}

bool derudiZivuDscPresentVsyncTest(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                                   const DscConfig& dscConfig, uint32_t backgroundColor) {
    PresentTestVariant<D3D12Renderer> variant;
    variant.createRenderer = createTriangleRenderer;
    // RenderWorker calls this with backgroundColor after Initialize succeeds and before the first
    // Render, so the first frame can already use the colour.
    variant.beforeFirstFrame = applyStartColor;
    variant.backgroundColor = backgroundColor;
    variant.consoleExtras = colorKeys;
    // Passes the address of the caller's dscConfig, which must stay valid during the run.
    return runPresentTest(kDscNames, {displayIndex, modeIndex, queued, notify, &dscConfig}, variant);
}
