// The stripe pattern and image present tests, and the runners that pick display 0 and mode 0 for
// them, switching direct mode on around the test when no display is in direct mode yet.
#include <cstdio>
#include <functional>

#include "display/VendorSelection.h"
#include "display/DirectMode.h"
#include "display/DisplayEnumeration.h"
#include "present/ConsoleStop.h"
#include "present/ImageFileKey.h"
#include "present/PresentTestLifecycle.h"
#include "present/PresentTestEntries.h"
#include "render/D3D12RenderImage.h"
#include "render/D3D12RenderVs.h"

namespace {

constexpr PresentTestNames kVsPatternNames = {
    "derudiZivuVsPattern", "derudiZivuVsPattern::<lambda_1>::operator ()", ">>Vertical Stripe Pattern<<\n\n"};
constexpr PresentTestNames kImageNames = {"derudiZivuImage", "derudiZivuImage::<lambda_1>::operator ()",
                                          ">>Image Display<<\n\n"};

// DSC 1.1, 4 slices, 8 bits per pixel.
constexpr DscConfig kRunnerDsc = {0x11, 4, 128};

ConsoleExtras imageFileKey(D3D12RenderImage& renderer) {
    return ConsoleExtras{"  F: show any file\n", [&renderer](int key) {
                             if (key != 'F')
                                 return;
                             readImageFileRequest(kImageNames.test, [&renderer](const wchar_t* path) {
                                 renderer.SetImageFile(path);
                             });
                         }};
}

// Lists the displays of g_vendorId into a throw-away list; false (reported) when the driver refuses.
bool countDisplays(const char* runner, uint32_t& numDisplays) {
    DisplayEntry displays[ZV_MAX_DISPLAYS];
    const ZvStatus status = enumerateDisplays(displays, numDisplays);
    if (status != ZV_OK) {
        fprintf(stderr, "%s: Failed to query for displayIds with error=0x%x\n", runner, status);
        return false;
    }
    return true;
}

// The listing only tells whether there is a display; the test picks display 0 again itself.
bool runOnFirstDisplay(const char* runner, const std::function<bool(const DscConfig&)>& test) {
    // Ctrl-C during the test ends it like q and still lets the runner switch direct mode back off.
    const ConsoleStopScope stopOnCtrlC;
    bool enabledHere = false;
    selectVendorId();
    uint32_t numDisplays = 0;
    if (!countDisplays(runner, numDisplays))
        return false;
    if (numDisplays == 0) {
        if (!derudiZivuEnableDisable(true))
            return false;
        if (!countDisplays(runner, numDisplays))
            return false;
        if (numDisplays == 0) {
            // Direct mode stays on: the display may yet be plugged in.
            fprintf(stderr,
                    "%s: No DM-enabled displays found. Ensure display is plugged in and functional.\n",
                    runner);
            return false;
        }
        enabledHere = true;
    }
    test(kRunnerDsc);
    if (enabledHere)
        derudiZivuEnableDisable(false);
    return true;
}

}  // namespace

bool derudiZivuVsPattern(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                         const DscConfig& dscConfig) {
    PresentTestVariant<D3D12RenderVs> variant;
    variant.createRenderer = [](IDXGIAdapter* adapter) { return std::make_unique<D3D12RenderVs>(adapter); };
    return runPresentTest(kVsPatternNames, {displayIndex, modeIndex, queued, notify, &dscConfig}, variant);
}

bool derudiZivuImage(uint32_t displayIndex, uint32_t modeIndex, bool queued, bool notify,
                     const DscConfig& dscConfig, const wchar_t* imagePath) {
    PresentTestVariant<D3D12RenderImage> variant;
    variant.createRenderer = [imagePath](IDXGIAdapter* adapter) {
        return std::make_unique<D3D12RenderImage>(adapter, imagePath);
    };
    variant.consoleExtras = imageFileKey;
    return runPresentTest(kImageNames, {displayIndex, modeIndex, queued, notify, &dscConfig}, variant);
}

bool runDerudiZivuVsPattern() {
    return runOnFirstDisplay("runDerudiZivuVsPattern", [](const DscConfig& dsc) {
        return derudiZivuVsPattern(0, 0, false, false, dsc);
    });
}

bool runDerudiZivuImage(const wchar_t* imagePath) {
    return runOnFirstDisplay("runDerudiZivuImage", [imagePath](const DscConfig& dsc) {
        return derudiZivuImage(0, 0, false, false, dsc, imagePath);
    });
}
