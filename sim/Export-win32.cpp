// zvapi64.dll's one export (zvapi64.def names it) and its entry point.
#include "OperationTable.h"
#include "ProcessDriver.h"

#include <windows.h>

#include <cstdint>

extern "C" void* zvapi_QueryInterface(uint32_t id) {
    return sim::LookupOperation(id);
}

// Freed with FreeLibrary (`reserved` null): the driver shuts down as on Linux, and a later load
// serves calls again. At process end (`reserved` not null) Windows has stopped every other thread
// before the DLL hears of it, wherever they were: the driver must not wait for its threads or take
// their locks then, so it is abandoned as it is (ProcessDriver.h).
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
