// The present-test commands: argument checks, the frame-dump globals, then the test itself.
#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

#include "app/Commands.h"
#include "display/NumberConversion.h"
#include "zvapi/ZvapiTypes.h"
#include "present/PresentTestGlobals.h"
#include "present/PresentTestEntries.h"
#include "render/ImagePath.h"

namespace {

// Numeric word `index`, or 0 when the command line is shorter.
uint32_t wordOrZero(int argc, char** argv, int index) {
    return index < argc ? convertUnsigned32(argv[index]) : 0;
}

constexpr uint32_t kQueuedPresentType = 2;
constexpr uint32_t kNotifyOn = 1;

}  // namespace

int runPresentTestCommand(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "main: Expected display selection as output by -enum_disp, ex. 0\n");
        fprintf(stderr, "main: Expected mode selection as output by -enum_mode, ex. 0\n");
        return 1;
    }
    const uint32_t display = wordOrZero(argc, argv, 2);
    const uint32_t mode = wordOrZero(argc, argv, 3);
    const uint32_t type = wordOrZero(argc, argv, 4);
    const uint32_t notify = wordOrZero(argc, argv, 5);
    g_dumpFrame = static_cast<int32_t>(wordOrZero(argc, argv, 6));
    if (argc > 7)
        g_dumpFileName = argv[7];

    // Intended: this command runs for a type above 0 read as signed, the DSC command below for any type
    // but 0; each is the documented behaviour of its command, so the two checks stay different.
    if (static_cast<int32_t>(type) > 0) {
        derudiZivuPresentVsyncTest(display, mode, type == kQueuedPresentType, notify == kNotifyOn);
    } else {
        printUnrecognizedOption(argv[1]);
    }
    return 0;
}

int runDscPresentTestCommand(int argc, char** argv) {
    static const char* const missingWordMessages[] = {
        "main: Expected display selection as output by -enum_disp, ex. 0\n",
        "main: Expected mode selection as output by -enum_mode, ex. 0\n",
        "main: Expected present type selection as 1: Event; OR 2: Queued\n",
        "main: Expected notify selection as 0: Not Needed; OR 2: Needed\n",
        "main: Expected DSC version as either 1:0x11 (v1.1); OR 2:0x12 (v1.2)\n",
        "main: Expected DSC slice count selection as either 1, 2, 4, or 8\n",
        "main: Expected DSC output BPP multipled by 16, ex. 128\n",
    };
    constexpr int kRequiredWords = 7;
    const int argumentWords = argc - 2;
    if (argumentWords < kRequiredWords) {
        for (int missing = argumentWords; missing < kRequiredWords; ++missing) {
            fprintf(stderr, "%s", missingWordMessages[missing]);
        }
        return 1;
    }
    const uint32_t display = wordOrZero(argc, argv, 2);
    const uint32_t mode = wordOrZero(argc, argv, 3);
    const uint32_t type = wordOrZero(argc, argv, 4);
    const uint32_t notify = wordOrZero(argc, argv, 5);
    const DscConfig dscConfig = {wordOrZero(argc, argv, 6), wordOrZero(argc, argv, 7),
                                 wordOrZero(argc, argv, 8)};
    const uint32_t backgroundColor = wordOrZero(argc, argv, 9);

    if (type != 0) {
        derudiZivuDscPresentVsyncTest(display, mode, type == kQueuedPresentType, notify == kNotifyOn,
                                      dscConfig, backgroundColor);
    } else {
        printUnrecognizedOption(argv[1]);
    }
    return 0;
}

int runVsPatternCommand(int argc, char** argv) {
    g_dumpFrame = static_cast<int32_t>(wordOrZero(argc, argv, 2));
    if (argc > 2)
        printf("Dumping frame\n");
    runDerudiZivuVsPattern();
    return 0;
}

int runImageCommand(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "main: Expected image filename, ex: \"sunset.jpg\"\n");
        return 1;
    }
    const char* image_path = argv[2];
    const std::wstring image_pathw = WidenImagePath(image_path);
    if (!ImagePathExists(image_pathw)) {
        // Intended: this line has no line end; it is the tool's documented output as it stands.
        fprintf(stderr, "main: Could not find image file specified (%s)", image_path);
        return 1;
    }
    g_dumpFrame = static_cast<int32_t>(wordOrZero(argc, argv, 3));
    if (argc > 3)
        printf("Dumping frame\n");
    runDerudiZivuImage(image_pathw.c_str());
    // A picture that cannot be loaded ends the command as it always has, with 1, but only after the
    // test has given the display back and the runner has undone its direct-mode change.
    return g_rendererFailed ? 1 : 0;
}
