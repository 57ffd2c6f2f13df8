// A tiny shared library for the LoadLibraryW/GetProcAddress tests: one exported function, and a
// DllMain that says on standard error which notice it was given.
#include <windows.h>

#include <cstdio>

extern "C" __attribute__((visibility("default"))) int SwTestModuleAnswer() {
    return 42;
}

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD reason,
                                                                      LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        std::fputs("sw_test_module: attach\n", stderr);
    } else if (reason == DLL_PROCESS_DETACH) {
        std::fputs(reserved != nullptr ? "sw_test_module: detach, process ending\n"
                                       : "sw_test_module: detach, freed\n",
                   stderr);
    }
    return TRUE;
}
