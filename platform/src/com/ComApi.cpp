// CoCreateInstance over the in-process class registry, and the task allocator.
#include "com/ComApartment.h"
#include "com/ComClassRegistry.h"

#include <cstdlib>

EXTERN_C HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID iid,
                                         LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!sw::ComUsableOnThisThread())
        return CO_E_NOTINITIALIZED;
    // Every class here is an in-process server; asking only for other contexts finds none.
    sw::ComClassFactory factory = (clsContext & CLSCTX_INPROC_SERVER) ? sw::FindComClass(clsid) : nullptr;
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return factory(iid, object);
}

EXTERN_C LPVOID WINAPI CoTaskMemAlloc(SIZE_T size) {
    return std::malloc(size);
}

EXTERN_C void WINAPI CoTaskMemFree(LPVOID memory) {
    std::free(memory);
}
