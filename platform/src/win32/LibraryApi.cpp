// LoadLibraryW, GetProcAddress and FreeLibrary over dlopen. Modules handed out are remembered so
// a bad HMODULE fails with ERROR_INVALID_HANDLE instead of reaching dlsym.
#include "win32/LastError.h"
#include "win32/ModuleLoader.h"
#include "win32/WideString.h"

#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
// Module -> number of LoadLibraryW calls not yet matched by FreeLibrary.
std::map<HMODULE, int> g_modules;

bool IsLoaded(HMODULE module) {
    std::lock_guard lock(g_mutex);
    return g_modules.count(module) != 0;
}

}  // namespace

EXTERN_C HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    if (!fileName || !*fileName)
        return sw::FailWith(ERROR_INVALID_PARAMETER, HMODULE{nullptr});
    auto name = sw::ToMultibyte(fileName);
    if (!name)
        return sw::FailWith(ERROR_MOD_NOT_FOUND, HMODULE{nullptr});
    for (const std::string& candidate : sw::ModuleCandidates(*name, sw::ExecutableFolder())) {
        if (HMODULE module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            std::lock_guard lock(g_mutex);
            ++g_modules[module];
            return module;
        }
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
    {
        std::lock_guard lock(g_mutex);
        auto it = g_modules.find(module);
        if (it == g_modules.end())
            return sw::FailWith(ERROR_INVALID_HANDLE, FALSE);
        if (--it->second == 0)
            g_modules.erase(it);
    }
    ::dlclose(module);
    return TRUE;
}
