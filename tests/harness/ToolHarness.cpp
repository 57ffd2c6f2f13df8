// Runs one of the tool's internal functions against the driver named by the environment, so that tests
// can drive the parts no command reaches yet, each in a process of its own with its own driver
// configuration.
//
//   tool_harness translate <display> <mode> [<dscVersion> <sliceCount> <outputBppX16>]
//   tool_harness events <displayId> <hotplug|all> <expected hot-plug transitions>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "display/DisplayPause.h"
#include "display/NumberConversion.h"
#include "display/DisplayEvents.h"
#include "display/ModeEnumeration.h"

namespace {

int runTranslate(int argc, char** argv) {
    if (argc < 4)
        return 2;
    DscConfig dsc = {};
    const bool withDsc = argc >= 7;
    if (withDsc)
        dsc = {convertUnsigned32(argv[4]), convertUnsigned32(argv[5]), convertUnsigned32(argv[6])};
    DisplayEntry display = {};
    ZV_DIRECT_MODE_INFO mode = {};
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    const bool ok = translateParams(convertUnsigned32(argv[2]), convertUnsigned32(argv[3]), display, mode,
                                    format, withDsc ? &dsc : nullptr);
    printf("[result=%d displayId=0x%x version=0x%x size=%ux%u format=%u dxgi=%d dsc=%u,0x%x,%u,%u]\n",
           ok ? 1 : 0, display.displayId, mode.version, mode.width, mode.height, mode.format,
           static_cast<int>(format), mode.dscEnabled, mode.dscVersion, mode.dscSliceCount,
           mode.dscOutputBppX16);
    return 0;
}

// Registers the callbacks, waits until the hot-plug callback has flipped g_displayPaused the expected
// number of times (or 5 s passed), then gives every registration back.
int runEvents(int argc, char** argv) {
    if (argc < 5)
        return 2;
    const uint32_t displayId = convertUnsigned32(argv[2]);
    const bool all = strcmp(argv[3], "all") == 0;
    const int expectedTransitions = atoi(argv[4]);
    EventRegistrationHandles handles = {};
    const HRESULT hr = derudiZivuRegisterEventCallbacks(displayId, handles, hotplugCallback,
                                                        all ? hdcpLinkFailedCallback : nullptr,
                                                        all ? hdcpStatusCallback : nullptr);
    int transitions = 0;
    bool paused = g_displayPaused;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (transitions < expectedTransitions && std::chrono::steady_clock::now() < deadline) {
        if (g_displayPaused != paused) {
            paused = !paused;
            ++transitions;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Let any event scheduled right after the last transition arrive before the registrations go.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool hadHandles = handles.hotplug != 0;
    derudiZivuUnregisterEventCallbacks(handles);
    fflush(stdout);
    printf("[hr=0x%x transitions=%d paused=%d registered=%d cleared=%d]\n", static_cast<uint32_t>(hr),
           transitions, g_displayPaused ? 1 : 0, hadHandles ? 1 : 0,
           handles.hotplug == 0 && handles.hdcpLinkFailed == 0 && handles.hdcpStatus == 0 ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "translate") == 0)
        return runTranslate(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "events") == 0)
        return runEvents(argc, argv);
    fprintf(stderr, "usage: tool_harness translate|events ...\n");
    return 2;
}
