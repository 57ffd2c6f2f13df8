// CoInitializeEx / CoUninitialize: a per-thread count and apartment model. Apartments are not
// otherwise modelled: objects are free-threaded.
#include "com/ComApartment.h"

#include <objbase.h>

#include <atomic>

namespace {

struct ThreadApartment {
    unsigned count = 0;
    DWORD model = COINIT_MULTITHREADED;
};
thread_local ThreadApartment t_apartment;

// Outstanding multithreaded initialisations across all threads: while any is held, the MTA exists.
std::atomic<unsigned> g_mtaUsers{0};

}  // namespace

namespace sw {

bool ComUsableOnThisThread() {
    return t_apartment.count > 0 || g_mtaUsers.load() > 0;
}

}  // namespace sw

EXTERN_C HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved)
        return E_INVALIDARG;
    DWORD model = coInit & COINIT_APARTMENTTHREADED;
    ThreadApartment& apartment = t_apartment;
    if (apartment.count > 0 && apartment.model != model)
        return RPC_E_CHANGED_MODE;
    HRESULT result = apartment.count == 0 ? S_OK : S_FALSE;
    apartment.model = model;
    ++apartment.count;
    if (model == COINIT_MULTITHREADED)
        ++g_mtaUsers;
    return result;
}

EXTERN_C void WINAPI CoUninitialize(void) {
    ThreadApartment& apartment = t_apartment;
    if (apartment.count == 0)
        return;
    --apartment.count;
    if (apartment.model == COINIT_MULTITHREADED)
        --g_mtaUsers;
}
