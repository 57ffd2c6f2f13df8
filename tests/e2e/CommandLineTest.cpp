// The command line: usage, argument checks, exit codes and vendor selection, byte for byte.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

using vrdtest::ProcessResult;
using vrdtest::runProcess;
using vrdtest::SimFiles;
using vrdtest::toolPath;

namespace {

// Expected whole on standard output for no arguments and for every help spelling in the cases
// below. The comparison is exact, so column spaces and the last newline count, and a change to the
// tool's usage text has to be made here too. The text does not list every word that has a case:
// -image and -enum_modes are tested below without a line here.
const std::string kUsage =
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
    "    -dsc_present_test <display #> <mode #> <type> <notify> <dsc_version> <dsc_slicecount> <dsc_outputbppx16>\n"
    "       Test presenting surfaces\n"
    "        where <type> is either 1: event 2: queued\n"
    "              <dsc_version> is either 0x11 (v1.1) or 0x12 (v1.2)\n"
    "              <dsc_slicecount> is either 1, 2, 4 or 8\n"
    "              <dsc_outputbppx16> is DSC output BPP multiplied by 16\n"
    "\n"
    "  Environment variables:\n"
    "    DM_VENDOR_ID                          Used for all API calls; ex. 0xAC10\n";

// Kept apart from the -enum_mode cases, whose message has no ", ex. 0" at its end. The
// -present_test cases expect this line and the mode line together, even when the display was given
// and only the mode is missing.
const std::string kExpectDisplay = "main: Expected display selection as output by -enum_disp, ex. 0\n";
const std::string kExpectMode = "main: Expected mode selection as output by -enum_mode, ex. 0\n";
// In the order of the words after -dsc_present_test, so that an entry's index is the number of
// words given before it: 0 is the display, 4 the DSC version, 6 the bits per pixel. The first two
// entries are copies, so both strings must be defined above this array.
const std::string kDscTail[] = {
    kExpectDisplay,
    kExpectMode,
    "main: Expected present type selection as 1: Event; OR 2: Queued\n",
    "main: Expected notify selection as 0: Not Needed; OR 2: Needed\n",
    "main: Expected DSC version as either 1:0x11 (v1.1); OR 2:0x12 (v1.2)\n",
    "main: Expected DSC slice count selection as either 1, 2, 4, or 8\n",
    "main: Expected DSC output BPP multipled by 16, ex. 128\n",
};

// The error text when the words from index firstMissing on are absent: one line for each missing
// word, not just the first. With "0 0 1 0" given, firstMissing is 4 and the version, slice count
// and bits per pixel lines follow.
std::string dscTailFrom(int firstMissing) {
    std::string text;
    // The 7 is the length of kDscTail and must change with it: a larger bound would read past the
    // array, a smaller one would drop the last lines.
    for (int i = firstMissing; i < 7; ++i) text += kDscTail[i];
    return text;
}

// The word comes back exactly as typed, case included. Unknown words exit with 1, but a known
// option whose type is missing or not accepted gives this same text with exit code 0.
std::string unrecognized(const std::string& word) {
    return "main: Unrecognized option: " + word + "\nUse -h to see available options\n";
}

// Filled by position in the list below, so the order of the fields matters. The name becomes part
// of the test's name: it must be unique and made of letters and digits.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

// Test listings show the case by its name.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, PrintsExactTextAndExitCode) {
    const CommandLineCase& c = GetParam();
    // Must outlive the run: the process gets its environment from here, and the debug log is read
    // from it afterwards.
    SimFiles sim;
    const ProcessResult result = runProcess(toolPath(), c.args, sim.env());
    // The two streams are compared separately, and a mismatch does not end the test, so one run
    // shows every difference in text and exit code.
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Nothing here touches Direct3D beyond enabling the debug layer, which must stay silent.
    EXPECT_EQ(vrdtest::readFile(sim.debugLog), "");
}

// The last lambda names each test after its case, as in
// E2E/CommandLine.PrintsExactTextAndExitCode/ShortHelp. The message for an image that does not
// exist is expected without a newline at its end.
INSTANTIATE_TEST_SUITE_P(
    E2E, CommandLine,
    testing::Values(
        CommandLineCase{"NoArguments", {}, kUsage, "", 0},
        CommandLineCase{"ShortHelp", {"-h"}, kUsage, "", 0},
        CommandLineCase{"LongHelp", {"-help"}, kUsage, "", 0},
        CommandLineCase{"DoubleDashHelp", {"--help"}, kUsage, "", 0},
        CommandLineCase{"SlashQuestionMarkHelp", {"/?"}, kUsage, "", 0},
        CommandLineCase{"HelpIgnoresFurtherWords", {"-h", "x", "y"}, kUsage, "", 0},
        CommandLineCase{"UpperCaseHelpIsUnknown", {"-H"}, "", unrecognized("-H"), 1},
        CommandLineCase{"MixedCaseEnableIsUnknown", {"-Enable"}, "", unrecognized("-Enable"), 1},
        CommandLineCase{"UnknownWord", {"bogus"}, "", unrecognized("bogus"), 1},
        CommandLineCase{"EnumModeWithoutDisplay",
                        {"-enum_mode"},
                        "",
                        "main: Expected display selection as output by -enum_disp\n",
                        1},
        CommandLineCase{"EnumModesAliasWithoutDisplay",
                        {"-enum_modes"},
                        "",
                        "main: Expected display selection as output by -enum_disp\n",
                        1},
        CommandLineCase{"PresentTestWithoutWords", {"-present_test"}, "", kExpectDisplay + kExpectMode, 1},
        CommandLineCase{"PresentTestWithoutMode", {"-present_test", "0"}, "", kExpectDisplay + kExpectMode, 1},
        CommandLineCase{"PresentTestWithoutType", {"-present_test", "0", "0"}, "", unrecognized("-present_test"), 0},
        CommandLineCase{"PresentTestWithZeroType",
                        {"-present_test", "0", "0", "0"},
                        "",
                        unrecognized("-present_test"),
                        0},
        CommandLineCase{"PresentTestWithMinusOneType",
                        {"-present_test", "0", "0", "-1"},
                        "",
                        unrecognized("-present_test"),
                        0},
        CommandLineCase{"DscPresentTestAlone", {"-dsc_present_test"}, "", dscTailFrom(0), 1},
        CommandLineCase{"DscPresentTestWithoutDscWords",
                        {"-dsc_present_test", "0", "0", "1", "0"},
                        "",
                        dscTailFrom(4),
                        1},
        CommandLineCase{"DscPresentTestWithoutBpp",
                        {"-dsc_present_test", "0", "0", "1", "0", "0x11", "4"},
                        "",
                        dscTailFrom(6),
                        1},
        CommandLineCase{"DscPresentTestWithZeroType",
                        {"-dsc_present_test", "0", "0", "0", "0", "0x11", "4", "128"},
                        "",
                        unrecognized("-dsc_present_test"),
                        0},
        CommandLineCase{"ImageWithoutName",
                        {"-image"},
                        "",
                        "main: Expected image filename, ex: \"sunset.jpg\"\n",
                        1},
        CommandLineCase{"ImageThatDoesNotExist",
                        {"-image", "missing.jpg"},
                        "",
                        "main: Could not find image file specified (missing.jpg)",
                        1}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

struct VendorCase {
    const char* name;
    // Tells a variable that is absent from one set to an empty string; value is used only when
    // this is true.
    bool set;
    std::string value;
    std::string vendorLine;
};

// Test listings show the case by its name.
void PrintTo(const VendorCase& c, std::ostream* os) { *os << c.name; }

class VendorSelection : public testing::TestWithParam<VendorCase> {};

// -enum_mode with an index beyond any display prints the banner and the vendor line and stops there.
TEST_P(VendorSelection, PrintsTheVendorInUse) {
    const VendorCase& c = GetParam();
    SimFiles sim;
    auto env = sim.env();
    if (c.set) env["DM_VENDOR_ID"] = c.value;
    const ProcessResult result = runProcess(toolPath(), {"-enum_mode", "7"}, env);
    EXPECT_EQ(result.out, ">>DerudiZivu Display Mode Enumeration<<\n" + c.vendorLine);
    // A display that is not found is reported on standard error, yet the exit code stays 0.
    EXPECT_EQ(result.err, "derudiZivuEnumModes: No display found for the specified selection.\n");
    EXPECT_EQ(result.exitCode, 0);
}

// The number's base follows its prefix: 0xAC10 and 44048 are the same value, and 010 is octal 8. A
// value too large is held at 0xffffffff rather than cut to its low 32 bits, -2 wraps to
// 0xfffffffe, and text without digits gives 0, not the default. An empty value counts as unset.
// The last two cases mark the length limit: 259 characters are read, 260 fall back to the default.
INSTANTIATE_TEST_SUITE_P(
    E2E, VendorSelection,
    testing::Values(
        VendorCase{"Unset", false, "", "  Using default vendorId: 0x5a3b\n"},
        VendorCase{"Hexadecimal", true, "0xAC10", "  Using environment vendorId: 0xac10\n"},
        VendorCase{"Decimal", true, "44048", "  Using environment vendorId: 0xac10\n"},
        VendorCase{"Octal", true, "010", "  Using environment vendorId: 0x8\n"},
        VendorCase{"NoDigits", true, "vendor", "  Using environment vendorId: 0x0\n"},
        VendorCase{"BeyondThirtyTwoBits", true, "0x123456789", "  Using environment vendorId: 0xffffffff\n"},
        VendorCase{"Negative", true, "-2", "  Using environment vendorId: 0xfffffffe\n"},
        VendorCase{"Empty", true, "", "  Using default vendorId: 0x5a3b\n"},
        VendorCase{"LongestThatFits", true, std::string(258, '0') + "7", "  Using environment vendorId: 0x7\n"},
        VendorCase{"TooLong", true, std::string(259, '0') + "7", "  Using default vendorId: 0x5a3b\n"}),
    [](const testing::TestParamInfo<VendorCase>& info) { return info.param.name; });

}  // namespace
