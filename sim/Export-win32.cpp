// zvapi64.dll's one export (zvapi64.def names it) and its entry point.
#include "OperationTable.h"
#include "ProcessDriver.h"

#include <windows.h>

#include <cstdint>

extern "C" void* zvapi_QueryInterface(uint32_t id) {
    return sim::LookupOperation(id);
}

// At process end Windows has stopped every other thread before the DLL hears of it, wherever they
// were: the driver must not wait for its threads or take their locks then (ProcessDriver.h). The tool
// keeps the DLL loaded until the process ends; unloading it earlier (FreeLibrary) is not supported,
// since the driver's threads could not finish while the loader waits for the DLL's destructors.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) {
        sim::AbandonProcessDriver();
    }
    return TRUE;
}
