// CreateEvent, SetEvent, ResetEvent. Named events are not modelled: the name is ignored.
#include "win32/Event.h"
#include "win32/LastError.h"

#include <memory>

namespace {

// BOOL is an int, so comparing with FALSE makes any nonzero value, 2 for example, count as true.
HANDLE CreateEventObject(BOOL manualReset, BOOL initialState) {
    return sw::InsertHandle(std::make_shared<sw::Event>(manualReset != FALSE, initialState != FALSE));
}

// Null covers an unknown or closed handle and also a live handle of another kind, such as a
// thread's, because the lookup casts dynamically. Either way the last error is already set when
// the callers return FALSE.
std::shared_ptr<sw::Event> EventFromHandle(HANDLE handle) {
    auto event = sw::LookupHandleAs<sw::Event>(handle);
    if (!event)
        SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

}  // namespace

EXTERN_C HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
    return CreateEventObject(manualReset, initialState);
}

EXTERN_C HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    return CreateEventObject(manualReset, initialState);
}

EXTERN_C BOOL WINAPI SetEvent(HANDLE handle) {
    auto event = EventFromHandle(handle);
    if (!event)
        return FALSE;
    // The local reference keeps the event alive through this call if another thread closes the
    // handle meanwhile.
    event->Set();
    return TRUE;
}

EXTERN_C BOOL WINAPI ResetEvent(HANDLE handle) {
    auto event = EventFromHandle(handle);
    if (!event)
        return FALSE;
    event->Reset();
    return TRUE;
}
