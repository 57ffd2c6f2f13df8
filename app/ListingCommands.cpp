// The commands that list displays and modes and switch direct mode.
#include <cstdio>

#include "app/Commands.h"
#include "display/NumberConversion.h"
#include "app/Usage.h"
#include "display/DirectMode.h"
#include "display/DisplayEnumeration.h"
#include "display/ModeEnumeration.h"

// Help that was asked for exits with 0, as runCommandLine does when no command is given.
int runHelpCommand(int, char**) {
    printUsage();
    return 0;
}

int runEnableCommand(int, char**) {
    derudiZivuEnableDisable(true);
    return 0;
}

int runDisableCommand(int, char**) {
    derudiZivuEnableDisable(false);
    return 0;
}

int runEnumDisplaysCommand(int, char**) {
    derudiZivuEnumDisplays();
    return 0;
}

int runEnumModesCommand(int argc, char** argv) {
    // The display number is argv[2], so "-enum_mode" alone (argc 2) ends here with 1 before
    // argv[2] is converted; words after it are ignored.
    if (argc < 3) {
        fprintf(stderr, "main: Expected display selection as output by -enum_disp\n");
        return 1;
    }
    derudiZivuEnumModes(convertUnsigned32(argv[2]));
    return 0;
}
