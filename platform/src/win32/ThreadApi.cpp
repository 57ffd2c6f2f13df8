// CreateThread and GetCurrentThreadId on std::thread. The thread runs detached; its handle only
// observes it, so closing the handle does not stop the thread.
#include "debug/Debug.h"
#include "win32/LastError.h"
#include "win32/ThreadObject.h"

#include <unistd.h>

#include <future>
#include <memory>
#include <system_error>
#include <thread>

#define CREATE_SUSPENDED 0x00000004u

EXTERN_C DWORD WINAPI GetCurrentThreadId(void) {
    return static_cast<DWORD>(gettid());
}

EXTERN_C HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                                    LPVOID parameter, DWORD flags, LPDWORD threadId) {
    if (!start)
        return sw::FailWith(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    if (flags & CREATE_SUSPENDED) {
        SW_UNSUPPORTED("CreateThread with CREATE_SUSPENDED");  // nothing calls ResumeThread
        return sw::FailWith(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    }
    auto object = std::make_shared<sw::ThreadObject>();
    // Windows fills threadId before CreateThread returns, so wait for the thread to report it.
    std::promise<DWORD> idPromise;
    std::future<DWORD> id = idPromise.get_future();
    try {
        std::thread([object, start, parameter, idPromise = std::move(idPromise)]() mutable {
            idPromise.set_value(GetCurrentThreadId());
            start(parameter);
            object->MarkFinished();
        }).detach();
    } catch (const std::system_error&) {
        return sw::FailWith(ERROR_NOT_ENOUGH_MEMORY, HANDLE{nullptr});
    }
    DWORD newId = id.get();
    if (threadId)
        *threadId = newId;
    return sw::InsertHandle(std::move(object));
}
