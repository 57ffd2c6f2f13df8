// The runners of the stripe pattern and image tests: they pick display 0 and mode 0, switching direct
// mode on around the test when no display is in direct mode yet.
#include "present/PresentTestEntries.h"

#include <cstdio>
#include <functional>

#include "display/VendorSelection.h"
#include "display/DirectMode.h"
#include "display/DisplayEnumeration.h"
#include "present/ConsoleStop.h"

namespace {

// DSC 1.1, 4 slices, 8 bits per pixel.
constexpr DscConfig kRunnerDsc = {0x11, 4, 128};

// The listing only tells whether there is a display; the test picks display 0 again itself.
bool runOnFirstDisplay(const char* runner, const std::function<bool(const DscConfig&)>& test) {
    // Ctrl-C during the test ends it like q and still lets the runner switch direct mode back off.
    const ConsoleStopScope stopOnCtrlC;
    bool enabledHere = false;
    selectVendorId();
    DisplayEntry displays[ZV_MAX_DISPLAYS];
    uint32_t numDisplays = 0;
    if (!listDisplays(runner, displays, numDisplays))
        return false;
    if (numDisplays == 0) {
        if (!derudiZivuEnableDisable(true))
            return false;
        if (!listDisplays(runner, displays, numDisplays))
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
