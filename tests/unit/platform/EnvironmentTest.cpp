// GetEnvironmentVariableW/A return values and PathFileExistsW.
#include <shlwapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {

// One row: the value put into the environment, the size the call is told the buffer has, and what
// must come back. The real array in the test holds 16 characters, so no row may claim more than
// that.
struct EnvCase {
    const char* name;
    const char* value;  // null: unset
    DWORD bufferSize;
    DWORD expectedResult;
    DWORD expectedError;          // checked when the result is 0
    const wchar_t* expectedText;  // the buffer afterwards ("*" = untouched)
};

// TearDown also runs after a failed check, so one row's value cannot leak into the next. The test
// body spells the name again as a wide literal, which must stay equal to kVariable.
class EnvironmentVariable : public testing::TestWithParam<EnvCase> {
  protected:
    void TearDown() override { unsetenv(kVariable); }
    static constexpr const char* kVariable = "VRD_PLATFORM_TEST_VAR";
};

TEST_P(EnvironmentVariable, FollowsTheWindowsReturnRules) {
    const EnvCase& c = GetParam();
    if (c.value) {
        setenv(kVariable, c.value, 1);
    } else {
        unsetenv(kVariable);
    }
    wchar_t buffer[16];
    // An untouched buffer then reads as 15 stars and a terminator, which is the text the "*" rows
    // compare against.
    std::wmemset(buffer, L'*', 16);
    buffer[15] = L'\0';
    std::wstring before(buffer);
    // Cleared so that an error left by earlier calls cannot satisfy the check below.
    SetLastError(ERROR_SUCCESS);
    DWORD result = GetEnvironmentVariableW(L"VRD_PLATFORM_TEST_VAR", buffer, c.bufferSize);
    EXPECT_EQ(result, c.expectedResult);
    if (result == 0) {
        EXPECT_EQ(GetLastError(), c.expectedError);
    }
    if (std::wstring(c.expectedText) == L"*") {
        EXPECT_EQ(std::wstring(buffer), before) << "the buffer must be left alone";
    } else {
        EXPECT_EQ(std::wstring(buffer), c.expectedText);
    }
}

// A result that fits leaves out the terminator, while a request for more room includes it: "abcde"
// in 6 gives 5, "abcdef" in 6 gives 7 and writes nothing. The accented value is 5 bytes long but
// counts as 3 characters.
INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentVariable,
    testing::Values(EnvCase{"Fits", "0x5A3B", 16, 6, 0, L"0x5A3B"},
                    EnvCase{"FitsExactlyWithTerminator", "abcde", 6, 5, 0, L"abcde"},
                    EnvCase{"OneTooSmallAsksForTerminator", "abcdef", 6, 7, 0, L"*"},
                    EnvCase{"ZeroSizeAsksForTheSize", "abc", 0, 4, 0, L"*"},
                    EnvCase{"Absent", nullptr, 16, 0, ERROR_ENVVAR_NOT_FOUND, L"*"},
                    EnvCase{"EmptyCountsAsAbsent", "", 16, 0, ERROR_ENVVAR_NOT_FOUND, L"*"},
                    EnvCase{"Utf8ValueCountsCharacters", "\xC3\xA9t\xC3\xA9", 16, 3, 0, L"\u00E9t\u00E9"}),
    [](const testing::TestParamInfo<EnvCase>& info) { return std::string(info.param.name); });

TEST(EnvironmentNarrow, FollowsTheSameRules) {
    setenv("VRD_PLATFORM_TEST_VAR", "abcdef", 1);
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(GetEnvironmentVariableA("VRD_PLATFORM_TEST_VAR", buffer, 6), 7u);
    EXPECT_STREQ(buffer, "xxxxxxx");
    EXPECT_EQ(GetEnvironmentVariableA("VRD_PLATFORM_TEST_VAR", buffer, 8), 6u);
    EXPECT_STREQ(buffer, "abcdef");
    // Set to empty rather than removed, yet it must be reported as not found.
    setenv("VRD_PLATFORM_TEST_VAR", "", 1);
    EXPECT_EQ(GetEnvironmentVariableA("VRD_PLATFORM_TEST_VAR", buffer, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    unsetenv("VRD_PLATFORM_TEST_VAR");
}

TEST(PathFileExists, FindsFilesAndFoldersOnly) {
    vrdtest::TempDir dir;
    vrdtest::writeFile(dir.file("image.png"), "x");
    vrdtest::writeFile(dir.file("\xC3\xA9t\xC3\xA9.jpg"), "x");
    std::filesystem::create_directory(dir.path() / "folder");
    // Widens byte by byte, which is right only for ASCII, so the temporary folder's path must be
    // ASCII. The accented name is created from UTF-8 bytes but looked up through a wide literal,
    // which tests the conversion.
    auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
    std::wstring base = wide(dir.path().string());
    EXPECT_TRUE(PathFileExistsW((base + L"/image.png").c_str()));
    EXPECT_TRUE(PathFileExistsW((base + L"/\u00E9t\u00E9.jpg").c_str()));
    EXPECT_TRUE(PathFileExistsW((base + L"/folder").c_str()));
    EXPECT_FALSE(PathFileExistsW((base + L"/missing.png").c_str()));
    EXPECT_FALSE(PathFileExistsW(L""));
    EXPECT_FALSE(PathFileExistsW(nullptr));
}

}  // namespace
