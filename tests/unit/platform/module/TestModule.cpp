// A tiny shared library for the LoadLibraryW/GetProcAddress tests: one exported function.
extern "C" __attribute__((visibility("default"))) int SwTestModuleAnswer() {
    return 42;
}
