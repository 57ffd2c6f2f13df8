/*
 * Looks up the first command-line word in a fixed table and returns the chosen handler's result as
 * the exit code. Handlers get argc and argv unchanged, so their own arguments start at argv[2].
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

#include "app/Commands.h"
#include "app/Usage.h"

namespace {

struct CommandEntry {
    const char* word;
    int (*handler)(int argc, char** argv);
};

// Matched exactly and case-sensitively, in this order.
constexpr CommandEntry kCommands[] = {
    {"-h", runHelpCommand},
    {"-help", runHelpCommand},
    // What Linux and Windows users type out of habit.
    {"--help", runHelpCommand},
    {"/?", runHelpCommand},
    {"-enable", runEnableCommand},
    {"-disable", runDisableCommand},
    {"-enum_disp", runEnumDisplaysCommand},
    {"-enum_disps", runEnumDisplaysCommand},
    {"-enum_mode", runEnumModesCommand},
    {"-enum_modes", runEnumModesCommand},
    {"-present_test", runPresentTestCommand},
    {"-dsc_present_test", runDscPresentTestCommand},
    {"-vspattern", runVsPatternCommand},
    {"-image", runImageCommand},
};

}  // namespace

void printUnrecognizedOption(const char* word) {
    fprintf(stderr, "main: Unrecognized option: %s\nUse -h to see available options\n", word);
}

int runCommandLine(int argc, char** argv) {
    // Must stay ahead of the scan, which reads argv[1]; a start without a command counts as
    // success.
    if (argc < 2) {
        printUsage();
        return 0;
    }
    for (const CommandEntry& command : kCommands) {
        // The whole word has to match: "-enum" or "-Enable" finds no entry and falls through to
        // the error with exit code 1.
        if (strcmp(argv[1], command.word) == 0)
            return command.handler(argc, argv);
    }
    printUnrecognizedOption(argv[1]);
    return 1;
}
