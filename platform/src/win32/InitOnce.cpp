// InitOnceExecuteOnce (synchronous form): the first caller runs the function while later callers
// wait; a failed run leaves the block uninitialised so a later call tries again.
#include "win32/LastError.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

// The block's pointer holds the state in its low two bits and, once done, the context in the
// others, as on Windows (which is why a context must have its low two bits clear).
constexpr uintptr_t kStateMask = 3;
constexpr uintptr_t kIdle = 0;
constexpr uintptr_t kRunning = 1;
constexpr uintptr_t kDone = 2;

// One lock for every block: initialisation is rare and short.
std::mutex g_mutex;
std::condition_variable g_changed;

uintptr_t Load(PINIT_ONCE block) {
    return reinterpret_cast<uintptr_t>(block->Ptr);
}
void Store(PINIT_ONCE block, uintptr_t value) {
    block->Ptr = reinterpret_cast<PVOID>(value);
}
LPVOID ContextOf(uintptr_t value) {
    return reinterpret_cast<LPVOID>(value & ~kStateMask);
}

}  // namespace

EXTERN_C BOOL WINAPI InitOnceExecuteOnce(PINIT_ONCE initOnce, PINIT_ONCE_FN initFn, PVOID parameter,
                                         LPVOID* context) {
    if (!initOnce || !initFn)
        return sw::FailWith(ERROR_INVALID_PARAMETER, FALSE);
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] { return (Load(initOnce) & kStateMask) != kRunning; });
    if ((Load(initOnce) & kStateMask) == kDone) {
        if (context)
            *context = ContextOf(Load(initOnce));
        return TRUE;
    }
    Store(initOnce, kRunning);
    lock.unlock();

    PVOID result = nullptr;
    BOOL ok = initFn(initOnce, parameter, &result);
    uintptr_t done = (reinterpret_cast<uintptr_t>(result) & ~kStateMask) | kDone;

    lock.lock();
    Store(initOnce, ok ? done : kIdle);
    lock.unlock();
    g_changed.notify_all();
    if (ok && context)
        *context = ContextOf(done);
    return ok;
}
