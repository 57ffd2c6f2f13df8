/*
 * Holds the help text as one string and writes it to standard output, both for the help commands
 * and for a start without a command. The text is not built from the command table in
 * runCommandLine, so a renamed option has to be changed in both places.
 */
#include "app/Usage.h"

#include <cstdio>

void printUsage() {
    // Adjacent literals join into one string, so a line ends only at \n: the -dsc_present_test
    // entry spans two literals but prints as one line.
    static const char usage[] =
        "Usage: vrdisptest.exe <options>\n"
        "  Available options:\n"
        "    -h, -help                             Show usage\n"
        "    -enable                               Enable DerudiZivu\n"
        "    -disable                              Disable DerudiZivu\n"
        "    -enum_disp                            Enumerate all VR-capable displays\n"
        "    -enum_mode <display #>                Enumerate all modes for given display\n"
        "    -present_test <display #> <mode #> <type> <notify> <dump_frame> <dump_file>\n"
        "       Test presenting surfaces\n"
        "        where <type> is either 1: event 2: queued\n"
        "              <dump_frame> is the frame number to dump (if needed)\n"
        "              <dump_file> is the filename to save at\n"
        "    -dsc_present_test <display #> <mode #> <type> <notify> <dsc_version> <dsc_slicecount> "
        "<dsc_outputbppx16>\n"
        "       Test presenting surfaces\n"
        "        where <type> is either 1: event 2: queued\n"
        "              <dsc_version> is either 0x11 (v1.1) or 0x12 (v1.2)\n"
        "              <dsc_slicecount> is either 1, 2, 4 or 8\n"
        "              <dsc_outputbppx16> is DSC output BPP multiplied by 16\n"
        "\n"
        "  Environment variables:\n"
        "    DM_VENDOR_ID                          Used for all API calls; ex. 0xAC10\n";
    // Passed as an argument to %s, so a percent sign in the text would print as it stands.
    printf("%s", usage);
}
