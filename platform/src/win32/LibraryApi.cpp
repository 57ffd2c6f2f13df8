// LoadLibraryW, GetProcAddress, FreeLibrary and ExitProcess over dlopen. Modules handed out are
// remembered so a bad HMODULE fails with ERROR_INVALID_HANDLE instead of reaching dlsym, and so
// their DllMain, if they export one, hears of attach and detach as a Windows DLL would.
#include "win32/ConsoleControl.h"
#include "win32/LastError.h"
#include "win32/ModuleLoader.h"
#include "win32/WideString.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct LoadedModule {
    HMODULE module;
    int loads;          // LoadLibraryW calls not yet matched by FreeLibrary
    PDLL_MAIN dllMain;  // null when the library exports none
};

std::mutex g_mutex;
// In load order, so detach can go newest first.
std::vector<LoadedModule> g_modules;

std::vector<LoadedModule>::iterator Find(HMODULE module) {
    return std::find_if(g_modules.begin(), g_modules.end(),
                        [module](const LoadedModule& m) { return m.module == module; });
}

bool IsLoaded(HMODULE module) {
    std::lock_guard lock(g_mutex);
    return Find(module) != g_modules.end();
}

// What Windows passes as `reserved` to a detach caused by the process ending.
LPVOID const kProcessEnding = reinterpret_cast<LPVOID>(1);

}  // namespace

EXTERN_C HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    if (!fileName || !*fileName)
        return sw::FailWith(ERROR_INVALID_PARAMETER, HMODULE{nullptr});
    auto name = sw::ToMultibyte(fileName);
    if (!name)
        return sw::FailWith(ERROR_MOD_NOT_FOUND, HMODULE{nullptr});
    for (const std::string& candidate : sw::ModuleCandidates(*name, sw::ExecutableFolder())) {
        HMODULE module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            continue;
        PDLL_MAIN dllMain = nullptr;
        {
            std::lock_guard lock(g_mutex);
            if (auto it = Find(module); it != g_modules.end()) {
                ++it->loads;
                return module;
            }
            dllMain = reinterpret_cast<PDLL_MAIN>(::dlsym(module, "DllMain"));
            g_modules.push_back({module, 1, dllMain});
        }
        // Outside the lock: the library may load others while it attaches.
        if (dllMain && !dllMain(module, DLL_PROCESS_ATTACH, nullptr)) {
            {
                std::lock_guard lock(g_mutex);
                g_modules.erase(Find(module));
            }
            ::dlclose(module);
            return sw::FailWith(ERROR_DLL_INIT_FAILED, HMODULE{nullptr});
        }
        return module;
    }
    return sw::FailWith(ERROR_MOD_NOT_FOUND, HMODULE{nullptr});
}

EXTERN_C FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module || !IsLoaded(module))
        return sw::FailWith(ERROR_INVALID_HANDLE, FARPROC{nullptr});
    // Import by ordinal (a small integer in place of the name) has no Linux counterpart.
    if (!procName || reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        return sw::FailWith(ERROR_PROC_NOT_FOUND, FARPROC{nullptr});
    }
    void* symbol = ::dlsym(module, procName);
    if (!symbol)
        return sw::FailWith(ERROR_PROC_NOT_FOUND, FARPROC{nullptr});
    return reinterpret_cast<FARPROC>(symbol);
}

EXTERN_C BOOL WINAPI FreeLibrary(HMODULE module) {
    PDLL_MAIN detach = nullptr;
    {
        std::lock_guard lock(g_mutex);
        auto it = Find(module);
        if (it == g_modules.end())
            return sw::FailWith(ERROR_INVALID_HANDLE, FALSE);
        if (--it->loads == 0) {
            detach = it->dllMain;
            g_modules.erase(it);
        }
    }
    if (detach)
        detach(module, DLL_PROCESS_DETACH, nullptr);
    ::dlclose(module);
    return TRUE;
}

EXTERN_C void WINAPI ExitProcess(UINT exitCode) {
    // One thread ends the process; any other that asks meanwhile waits for the end with it.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) ::pause();
    }
    std::vector<LoadedModule> modules;
    {
        std::lock_guard lock(g_mutex);
        modules = g_modules;
    }
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        if (it->dllMain)
            it->dllMain(it->module, DLL_PROCESS_DETACH, kProcessEnding);
    }
    // Only these two: flushing every stream would wait on stdin's lock while another thread sits in
    // a line read.
    std::fflush(stdout);
    std::fflush(stderr);
    if (exitCode == STATUS_CONTROL_C_EXIT) {
        // No signal was handled when the process ends itself this way: it stands for Ctrl-C.
        const int signalNumber = sw::LastConsoleSignal();
        sw::EndAtOnce(signalNumber != 0 ? signalNumber : SIGINT);
    }
    ::_exit(static_cast<int>(exitCode));
}
