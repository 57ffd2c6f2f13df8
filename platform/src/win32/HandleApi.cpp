// CloseHandle and WaitForSingleObject over the process-wide handle table.
#include "win32/HandleTable.h"
#include "win32/LastError.h"

EXTERN_C BOOL WINAPI CloseHandle(HANDLE handle) {
    if (!sw::RemoveHandle(handle))
        return sw::FailWith(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}

EXTERN_C DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // The reference keeps the object alive even if another thread closes the handle meanwhile.
    auto object = sw::LookupHandle(handle);
    if (!object || !object->IsWaitable())
        return sw::FailWith(ERROR_INVALID_HANDLE, WAIT_FAILED);
    return object->Wait(milliseconds);
}
