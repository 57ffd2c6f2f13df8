#include "present/ConsoleLoop.h"

#include <cstdio>

#include "display/DisplayPause.h"
#include "display/Zvapi.h"
#include "present/ConsoleKeys.h"

namespace {

void printMenu(const ConsoleExtras* extras) {
    printf("Select an option.\n");
    printf("  1: turn on the display\n");
    printf("  2: turn off the display\n");
    printf("  3: blank the display\n");
    printf("  4: unblank the display\n");
    if (extras != nullptr)
        printf("%s", extras->menuLines);
    printf("  q: quit\n\n");
    fflush(stdout);
}

// The pause goes up before the display goes dark, so the worker stops presenting first, and comes
// down only after the display has been switched on or unblanked. Keys 1 and 4 resume whatever paused
// the worker (another key, or an unplug): the operator decides.
void setDisplayState(const DisplayEntry& display, uint32_t state) {
    const bool darkening = state == ZV_DISPLAY_STATE_OFF || state == ZV_DISPLAY_STATE_BLANK;
    if (darkening)
        setDisplayPaused(true);
    const ZvStatus status = dmSetDisplayState(&display, state);
    if (status != ZV_OK)
        fprintf(stderr, "runTestConsole: Failed to set display state %u with error=0x%x\n", state, status);
    if (!darkening)
        setDisplayPaused(false);
}

}  // namespace

void runTestConsole(PresentTestContext& context, std::thread& renderWorker, const ConsoleExtras* extras) {
    while (!context.bQuit) {
        printMenu(extras);
        const int key = readConsoleKey();
        switch (key) {
            case 'q':
            case EOF:  // no more input can ever bring a q, or Ctrl-C: end the test as if q had come
                context.bQuit = true;
                renderWorker.join();
                break;
            case '1':
                setDisplayState(context.display, ZV_DISPLAY_STATE_ON);
                break;
            case '2':
                setDisplayState(context.display, ZV_DISPLAY_STATE_OFF);
                break;
            case '3':
                setDisplayState(context.display, ZV_DISPLAY_STATE_BLANK);
                break;
            case '4':
                setDisplayState(context.display, ZV_DISPLAY_STATE_UNBLANK);
                break;
            default:
                if (extras != nullptr)
                    extras->handleKey(key);
                break;
        }
    }
    // The worker ended the test on its own.
    if (renderWorker.joinable())
        renderWorker.join();
}
