// LoadLibraryW name mapping, GetProcAddress, FreeLibrary, and the DllMain notices of loading,
// freeing and ExitProcess.
#include <windows.h>

#include "win32/ModuleLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One module name and the exact list of file names to try for it, in order.
struct MappingCase {
    const char* name;
    const char* module;
    std::vector<std::string> candidates;
};

class ModuleNameMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(ModuleNameMapping, TriesTheExecutableFolderFirst) {
    EXPECT_EQ(sw::ModuleCandidates(GetParam().module, "/opt/tool"), GetParam().candidates);
}

// A .dll ending in either case is dropped and the rest becomes lib<name>.so, first in the
// executable's folder, then bare. A name with a path gives one candidate in that path, with
// backslashes turned into slashes. A bare ".dll" has no name left to map and is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Library, ModuleNameMapping,
    testing::Values(MappingCase{"Dll", "zvapi64.dll", {"/opt/tool/libzvapi64.so", "libzvapi64.so"}},
                    MappingCase{
                        "UpperCaseExtension", "zvapi64.DLL", {"/opt/tool/libzvapi64.so", "libzvapi64.so"}},
                    MappingCase{"NoDllIsTriedAsGiven", "libm.so.6", {"libm.so.6"}},
                    MappingCase{"DllOnlyIsNotAModule", ".dll", {".dll"}},
                    MappingCase{"PathNamesOnePlace", "/lib/x.dll", {"/lib/libx.so"}},
                    MappingCase{"WindowsPath", "sub\\x.dll", {"sub/libx.so"}}),
    [](const testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

TEST(Library, LoadsTheModuleNextToTheExecutableAndFindsItsExport) {
    HMODULE module = LoadLibraryW(L"sw_test_module.DLL");
    ASSERT_NE(module, nullptr) << "libsw_test_module.so should be next to the test executable";
    // The step through void (*)() avoids the compiler warning about casting between unlike
    // function types.
    auto answer = reinterpret_cast<int (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "SwTestModuleAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Library, DllMainHearsAttachOnFirstLoadAndDetachOnLastFree) {
    // The module must not be loaded when this starts, or no attach would be printed. The other
    // tests in this process therefore have to free what they load.
    testing::internal::CaptureStderr();
    HMODULE first = LoadLibraryW(L"sw_test_module.dll");
    HMODULE second = LoadLibraryW(L"sw_test_module.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(FreeLibrary(second));
    // Reading the captured text ends the capture, so a second one is started for the last free. A
    // single attach line here shows that the second load and the first free were silent.
    const std::string afterOneFree = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(afterOneFree, "sw_test_module: attach\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sw_test_module: detach, freed\n");
}

// ExitProcess tells every library still loaded that the process ends, then ends it with the code,
// running no exit handler of the program.
TEST(LibraryDeathTest, ExitProcessRunsDetachHandlersAndEndsWithTheCode) {
    // The block runs in a child process, so neither the load nor the exit touches this one. The
    // pattern is anchored at both ends, so a line from the exit handler would make it fail.
    EXPECT_EXIT(
        {
            LoadLibraryW(L"sw_test_module.dll");
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            ExitProcess(7);
        },
        testing::ExitedWithCode(7), "^sw_test_module: attach\nsw_test_module: detach, process ending\n$");
}

TEST(Library, NameWithoutDllUsesTheSystemSearch) {
    HMODULE module = LoadLibraryW(L"libm.so.6");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "cos"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Library, MissingModuleFailsWithModNotFound) {
    // One name that is mapped, one tried as given and one with a path: all three must end in the
    // same error.
    for (const wchar_t* name : {L"no_such_module.dll", L"no_such_module", L"/nowhere/x.dll"}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryW(name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
}

TEST(Library, UnknownModuleHandleIsRejected) {
    // The address of a local is non-null but was never returned by LoadLibraryW.
    int notAModule = 0;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(&notAModule, "SwTestModuleAnswer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(&notAModule));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Two loads give one handle with a count of 2. After the first free the export can still be found;
// the second free brings the count to 0, so a third is refused.
TEST(Library, EachLoadNeedsItsOwnFree) {
    HMODULE first = LoadLibraryW(L"sw_test_module.dll");
    HMODULE second = LoadLibraryW(L"sw_test_module.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(second, "SwTestModuleAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(FreeLibrary(second));
}

}  // namespace
