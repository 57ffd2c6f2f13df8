// zvapi64.dll's one export (zvapi64.def names it) and its entry point.
#include "sim/driver/OperationTable.h"
#include "sim/driver/ProcessDriver.h"

#include <windows.h>

#include <cstdint>

namespace {

// The driver's threads run this library's code, and they cannot be stopped from DllMain: a thread
// that ends takes the loader lock, which FreeLibrary holds while DllMain runs, so waiting for one
// there never returns. Once an operation is handed out (and with it a driver and its threads may
// start), the library stays loaded until the process ends; FreeLibrary then only drops a reference.
void KeepLoaded() {
    static const bool kept = [] {
        HMODULE self = nullptr;
        return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  reinterpret_cast<LPCWSTR>(&KeepLoaded), &self) != FALSE;
    }();
    (void)kept;
}

}  // namespace

extern "C" void* zvapi_QueryInterface(uint32_t id) {
    KeepLoaded();
    return sim::LookupOperation(id);
}

// Freed with FreeLibrary (`reserved` null), which can only happen before any operation was
// handed out: no driver runs yet, and a later load starts afresh. At process end (`reserved` not
// null) Windows has stopped every other thread before the DLL hears of it, wherever they were: the
// driver must not wait for its threads or take their locks then, so it is abandoned as it is, never
// shut down or destroyed (ProcessDriver.h).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        sim::AttachProcessDriver();
    } else if (reason == DLL_PROCESS_DETACH) {
        if (reserved != nullptr) {
            sim::AbandonProcessDriver();
        } else {
            sim::DetachProcessDriver(sim::ShutdownCause::Unload);
        }
    }
    return TRUE;
}
