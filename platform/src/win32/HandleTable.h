// The process-wide table of kernel objects behind Win32 HANDLEs. Other parts of the platform
// (shared resources, threads) put their own object kinds in it.
#pragma once

#include <windows.h>

#include <memory>

namespace sw {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // Waitable objects (events, threads) override these; others cannot be waited on.
    virtual bool IsWaitable() const { return false; }
    // Returns WAIT_OBJECT_0 or WAIT_TIMEOUT.
    virtual DWORD Wait(DWORD milliseconds) {
        (void)milliseconds;
        return WAIT_FAILED;
    }
};

// Adds an object and returns its new handle (never null nor INVALID_HANDLE_VALUE).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// Removes the handle; the object lives on while other references hold it. False for an unknown handle.
bool RemoveHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace sw
