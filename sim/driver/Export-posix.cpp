// libzvapi64's exports: the one entry point, and DllMain, through which the loader tells the
// library that it is being freed or that the process is ending. Everything else in the library is
// hidden (zvapi64.map).
#include "sim/driver/OperationTable.h"
#include "sim/driver/ProcessDriver.h"

#include <windows.h>

#include <cstdint>

extern "C" __attribute__((visibility("default"))) void* zvapi_QueryInterface(uint32_t id) {
    return sim::LookupOperation(id);
}

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD reason,
                                                                      LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        sim::AttachProcessDriver();
    } else if (reason == DLL_PROCESS_DETACH) {
        // A non-null `reserved` means the process is ending rather than the library being freed.
        sim::DetachProcessDriver(reserved != nullptr ? sim::ShutdownCause::ProcessExit
                                                     : sim::ShutdownCause::Unload);
    }
    return TRUE;
}
