// The Windows CRT functions glibc lacks: bounded line input, checked copies, conversions and
// formatting, and fopen_s.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace {

// One input file and the results expected from successive gets_s calls on it. A null entry stands
// for either the end of input or a line that was too long; invalidParameters tells the two apart.
struct LineCase {
    const char* name;
    std::string input;
    size_t bufferSize;
    std::vector<std::optional<std::string>> lines;  // nullopt: gets_s returned null
    int invalidParameters = 0;                      // lines too long for the buffer
};

int g_invalidParameterCalls = 0;

// Counts and returns, which lets gets_s go on to report failure to its caller.
void countInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, uintptr_t) {
    ++g_invalidParameterCalls;
}

// With a handler that returns, as the tool installs around its read.
class GetsS : public testing::TestWithParam<LineCase> {
  protected:
    void SetUp() override {
        g_invalidParameterCalls = 0;
        m_previous = _set_invalid_parameter_handler(countInvalidParameter);
    }
    void TearDown() override {
        _set_invalid_parameter_handler(m_previous);
        // Moves stdin off the file in the temporary directory, so later code does not go on
        // reading this test's input.
        std::freopen("/dev/null", "r", stdin);
    }
    vrdtest::TempDir m_dir;
    _invalid_parameter_handler m_previous = nullptr;
};

TEST_P(GetsS, ReadsLinesLikeTheWindowsCrt) {
    const LineCase& c = GetParam();
    std::string path = m_dir.file("stdin.txt");
    vrdtest::writeFile(path, c.input);
    ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        // The fill character makes the emptied-buffer check meaningful: a zero in the first
        // position can only have been written by gets_s.
        std::vector<char> buffer(c.bufferSize, '#');
        char* result = gets_s(buffer.data(), buffer.size());
        if (c.lines[i]) {
            ASSERT_EQ(result, buffer.data()) << "line " << i;
            EXPECT_EQ(std::string(result), *c.lines[i]) << "line " << i;
        } else {
            EXPECT_EQ(result, nullptr) << "line " << i;
            EXPECT_EQ(buffer[0], '\0') << "line " << i << ": the buffer is emptied";
        }
    }
    // Only a line too long for the buffer is an invalid parameter; the end of input is not.
    EXPECT_EQ(g_invalidParameterCalls, c.invalidParameters);
}

// Without a handler, a line too long ends the process at once, as the CRT's default handler does.
TEST(GetsSDeathTest, TooLongLineWithoutHandlerEndsTheProcess) {
    vrdtest::TempDir dir;
    const std::string path = dir.file("stdin.txt");
    vrdtest::writeFile(path, "0123456789\n");
    // The statement runs in a child process, so the changed handler and stdin do not reach the
    // other tests. The line needs 11 bytes with its terminator and the buffer has 4. Should gets_s
    // return, exit(0) ends the child with a success status, which does not count as a death, and
    // the test fails.
    EXPECT_DEATH(
        {
            _set_invalid_parameter_handler(nullptr);
            std::freopen(path.c_str(), "r", stdin);
            char buffer[4];
            gets_s(buffer, sizeof buffer);
            std::fprintf(stderr, "returned\n");
            std::exit(0);
        },
        "");
}

// In ExactFit, seven characters and the terminator fill the 8 bytes. The next line has eight, so
// it fails with one handler call, and its remainder is dropped so that "next" is read cleanly. In
// CrLfEndsALine the carriage return before the newline is removed, while the lone one between b
// and c is kept.
INSTANTIATE_TEST_SUITE_P(
    Crt, GetsS,
    testing::Values(
        LineCase{"LinesWithoutNewline", "abc\n\nlast", 8, {"abc", "", "last", std::nullopt}},
        LineCase{"EndOfFileAtOnce", "", 8, {std::nullopt}},
        LineCase{"ExactFit", "abcdefg\nabcdefgh\nnext\n", 8, {"abcdefg", std::nullopt, "next"}, 1},
        LineCase{"TooLongLineIsDiscardedWhole", "0123456789abcdef\nok\n", 4, {std::nullopt, "ok"}, 1},
        LineCase{"CrLfEndsALine", "a\r\nb\rc\n", 8, {"a", "b\rc"}},
        LineCase{"BlankAfterKeyIsKept", " out.bmp\n", 128, {" out.bmp"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(StringCopy, ChecksTheDestination) {
    char dest[4] = "xyz";
    // The size includes the terminator: "abc" takes all 4 bytes, while "abcd" would need 5. That
    // failure empties the destination instead of leaving the old text or a cut copy.
    EXPECT_EQ(strcpy_s(dest, sizeof dest, "abc"), 0);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(strcpy_s(dest, sizeof dest, "abcd"), ERANGE);
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(strcpy_s(dest, sizeof dest, nullptr), EINVAL);
    EXPECT_EQ(strcpy_s(nullptr, 4, "a"), EINVAL);
    EXPECT_EQ(strcpy_s(dest, 0, "a"), EINVAL);

    wchar_t wide[4];
    // The wide size counts elements, not bytes, so three characters and a terminator fit in 4.
    EXPECT_EQ(wcscpy_s(wide, 4, L"\u00E9\u00E9\u00E9"), 0);
    EXPECT_EQ(std::wstring(wide), L"\u00E9\u00E9\u00E9");
    EXPECT_EQ(wcscpy_s(wide, 4, L"abcd"), ERANGE);
    EXPECT_EQ(wide[0], L'\0');
}

// destSize counts wide characters with the terminator. count limits the characters converted,
// without the terminator, unless it is _TRUNCATE, which asks for as many as fit.
struct ConvertCase {
    const char* name;
    const char* narrow;
    size_t destSize;
    size_t count;
    errno_t expectedError;
    const wchar_t* expectedWide;
};

class Conversion : public testing::TestWithParam<ConvertCase> {};

TEST_P(Conversion, NarrowToWide) {
    const ConvertCase& c = GetParam();
    wchar_t dest[16];
    size_t converted = 99;
    EXPECT_EQ(mbstowcs_s(&converted, dest, c.destSize, c.narrow, c.count), c.expectedError);
    // dest is not initialised, so the ERANGE case also relies on the function writing a terminator
    // at the start.
    EXPECT_EQ(std::wstring(dest), c.expectedWide);
    // The converted count includes the terminator, so "abc" reports 4. It is left unchecked for
    // ERANGE.
    if (c.expectedError != ERANGE) {
        EXPECT_EQ(converted, std::wstring(c.expectedWide).size() + 1);
    }
}

// In Fits, six bytes become four wide characters because each accented letter takes two bytes.
// TooSmall asks for six characters plus a terminator in a space of 4 and fails. Truncate has the
// same space but keeps three characters and reports STRUNCATE.
INSTANTIATE_TEST_SUITE_P(
    Crt, Conversion,
    testing::Values(ConvertCase{"Fits", "d\xC3\xA9j\xC3\xA0", 16, _TRUNCATE, 0, L"d\u00E9j\u00E0"},
                    ConvertCase{"CountLimits", "abcdef", 16, 3, 0, L"abc"},
                    ConvertCase{"TooSmall", "abcdef", 4, 6, ERANGE, L""},
                    ConvertCase{"Truncate", "abcdef", 4, _TRUNCATE, STRUNCATE, L"abc"}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(Conversion, WideToNarrowNeverSplitsACharacter) {
    char dest[16];
    size_t converted = 0;
    // "é" is two bytes: with room for 3, only "aé" fits and the second "é" is cut whole.
    EXPECT_EQ(wcstombs_s(&converted, dest, 4, L"a\u00E9\u00E9", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(dest, "a\xC3\xA9");
    EXPECT_EQ(converted, 4u);
    // Here the count of 4 bytes is the limit, not the buffer. "a" and the first "é" take 3, and
    // the second would reach 5, so it is left out. Stopping at the count is a success, not
    // STRUNCATE.
    EXPECT_EQ(wcstombs_s(&converted, dest, 16, L"a\u00E9\u00E9", 4), 0);
    EXPECT_STREQ(dest, "a\xC3\xA9");
    // Five bytes plus the terminator need 6, but the destination has 4.
    EXPECT_EQ(wcstombs_s(&converted, dest, 4, L"a\u00E9\u00E9", 5), ERANGE);
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(wcstombs_s(&converted, nullptr, 0, L"a\u00E9", 0), 0);
    EXPECT_EQ(converted, 4u) << "a null destination asks for the size, terminator included";
}

TEST(Conversion, RejectsInvalidInput) {
    wchar_t wide[8] = L"x";
    size_t converted = 5;
    // The byte 0xFF never occurs in valid UTF-8. The destination starts as "x", so the check below
    // shows that the failed call emptied it.
    EXPECT_EQ(mbstowcs_s(&converted, wide, 8, "a\xFF", _TRUNCATE), EILSEQ);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(mbstowcs_s(&converted, nullptr, 8, "a", _TRUNCATE), EINVAL);
    EXPECT_EQ(mbstowcs_s(&converted, wide, 8, nullptr, _TRUNCATE), EINVAL);
}

TEST(Formatting, FailsInsteadOfTruncating) {
    char buffer[8];
    EXPECT_EQ(sprintf_s(buffer, sizeof buffer, "%s=%d", "id", 42), 5);
    EXPECT_STREQ(buffer, "id=42");
    // Nine characters and a terminator need 10 bytes, but the buffer has 8. The result is -1 and
    // an empty string, not the first seven characters.
    EXPECT_EQ(sprintf_s(buffer, sizeof buffer, "%s", "too long!"), -1);
    EXPECT_STREQ(buffer, "");

    wchar_t wide[8];
    EXPECT_EQ(swprintf_s(wide, 8, L"%d%%", 50), 3);
    EXPECT_EQ(std::wstring(wide), L"50%");
    EXPECT_EQ(swprintf_s(wide, 8, L"%s", L"too long!"), -1);
    EXPECT_EQ(wide[0], L'\0');
}

struct WideFormatCase {
    const char* name;
    const wchar_t* format;
    const wchar_t* expected;
};

class WideFormat : public testing::TestWithParam<WideFormatCase> {};

// In the Windows wide printf family %s and %c are wide and %S and %C narrow.
TEST_P(WideFormat, UsesWindowsStringWidths) {
    const WideFormatCase& c = GetParam();
    wchar_t buffer[64];
    // Each format gets the same two arguments, wide first and narrow second. A format that uses
    // only the first is still valid, since surplus arguments are ignored.
    ASSERT_GE(swprintf_s(buffer, 64, c.format, L"wide", "narrow"), 0);
    EXPECT_EQ(std::wstring(buffer), c.expected);
}

// In WidthAndPrecision, the precision of 2 cuts "wide" to "wi" and the width of 6 puts four blanks
// before it; "narrow" gets one blank after it to reach 7. PercentIsLiteral checks that the s after
// a doubled percent sign is plain text and takes no argument.
INSTANTIATE_TEST_SUITE_P(
    Crt, WideFormat,
    testing::Values(WideFormatCase{"Plain", L"%s/%S", L"wide/narrow"},
                    WideFormatCase{"ExplicitSizes", L"%ls/%hs", L"wide/narrow"},
                    WideFormatCase{"WidthAndPrecision", L"[%6.2s][%-7S]", L"[    wi][narrow ]"},
                    WideFormatCase{"PercentIsLiteral", L"%%s %s", L"%s wide"}),
    [](const testing::TestParamInfo<WideFormatCase>& info) { return std::string(info.param.name); });

TEST(FileOpen, ReportsErrnoAndClearsTheOutPointer) {
    vrdtest::TempDir dir;
    std::string path = dir.file("dump.bmp");
    FILE* file = reinterpret_cast<FILE*>(0x1);
    ASSERT_EQ(fopen_s(&file, path.c_str(), "wb"), 0);
    ASSERT_NE(file, nullptr);
    std::fputs("BM", file);
    std::fclose(file);
    EXPECT_EQ(vrdtest::readFile(path), "BM");

    file = reinterpret_cast<FILE*>(0x1);
    // The parent directory was never created, so opening for writing fails with ENOENT, and the
    // marker must be replaced by null.
    EXPECT_EQ(fopen_s(&file, (dir.path() / "missing" / "x.bmp").c_str(), "wb"), ENOENT);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(fopen_s(nullptr, path.c_str(), "rb"), EINVAL);

    // Copies each char to one wchar_t, which gives the right path only while the path is plain
    // ASCII.
    std::wstring widePath(path.begin(), path.end());
    ASSERT_EQ(_wfopen_s(&file, widePath.c_str(), L"rb"), 0);
    // Two bytes are read into three zeroed ones, so the text stays terminated for the comparison.
    char bytes[3] = {};
    EXPECT_EQ(std::fread(bytes, 1, 2, file), 2u);
    EXPECT_STREQ(bytes, "BM");
    std::fclose(file);
}

}  // namespace
