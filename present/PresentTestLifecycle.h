// The lifecycle every present test shares: select display and mode, build the renderer, take the
// display, register the event callbacks, create the surfaces, set the mode, run the worker and the
// console, and give everything back in order.
#pragma once

#include <wrl/client.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "display/VendorSelection.h"
#include "display/DisplayEvents.h"
#include "display/ModeEnumeration.h"
#include "present/ConsoleStop.h"
#include "present/PresentTestRunContext.h"
#include "present/PresentTestGlobals.h"
#include "present/PresentTestSteps.h"
#include "present/RenderWorker.h"
#include "present/ConsoleLoop.h"

// What varies between the tests besides their names.
template <typename Renderer>
struct PresentTestVariant {
    // Builds the renderer on the display's adapter.
    std::function<std::unique_ptr<Renderer>(IDXGIAdapter*)> createRenderer;
    // Worker: runs once before the first frame (may be null).
    void (*beforeFirstFrame)(Renderer&, uint32_t) = nullptr;
    uint32_t backgroundColor = 0;
    // Console: extra keys acting on the renderer (may be null).
    std::function<ConsoleExtras(Renderer&)> consoleExtras;
};

template <typename Renderer>
bool runPresentTest(const PresentTestNames& names, const PresentTestArgs& args,
                    const PresentTestVariant<Renderer>& variant) {
    // Ctrl-C from here on ends the test like q, through the same teardown.
    const ConsoleStopScope stopOnCtrlC;
    printf("%s", names.banner);
    selectVendorId();

    PresentTestContext context;
    if (!translateParams(args.displayIndex, args.modeIndex, context.display, context.modeDesc,
                         context.dxgiFormat, args.dsc)) {
        return false;
    }
    Microsoft::WRL::ComPtr<IDXGIAdapter> adapter;
    adapter.Attach(getDisplayAdapter(names, context.display));
    if (adapter == nullptr)
        return false;

    // Declared after the adapter so that it is destroyed first.
    std::unique_ptr<Renderer> renderer = variant.createRenderer(adapter.Get());
    if (!acquireDisplay(names, context.display, renderer->GetDevice().Get()))
        return false;

    derudiZivuRegisterEventCallbacks(context.display.displayId, context.eventHandle, hotplugCallback,
                                     hdcpLinkFailedCallback, hdcpStatusCallback);

    if (createSurfaces(names, context) && setMode(names, context)) {
        const CurrentModeResult current = printCurrentMode(names, context, args.modeIndex);
        if (current == CurrentModeResult::Failed) {
            // The test ends here, without its closing line; what the driver holds for it is still
            // given back.
            tearDown(names, context);
            return false;
        }
        context.bQuit = false;
        RenderWorker<Renderer> fnProcessRender(names, context, *renderer, args.queued, args.notify,
                                               variant.beforeFirstFrame, variant.backgroundColor);
        std::thread renderWorker(std::ref(fnProcessRender));
        const ConsoleExtras extras =
            variant.consoleExtras ? variant.consoleExtras(*renderer) : ConsoleExtras{};
        runTestConsole(context, renderWorker, variant.consoleExtras ? &extras : nullptr);
    }
    if (!tearDown(names, context))
        return false;
    // A renderer that could not start has reported why; that report stays the test's last word.
    if (g_rendererFailed)
        return false;
    printTestFinished();
    return true;
}
