#include "display/Zvapi.h"

#include <windows.h>

namespace {

// Every operation the tool calls, in the order of the list: the slot it loads into.
enum Operation : size_t {
#define ZVAPI_SLOT(identifier, value, name, Method, parameters, arguments) OP_##name,
    ZVAPI_OPERATIONS(ZVAPI_SLOT)
#undef ZVAPI_SLOT
};
constexpr size_t OP_COUNT = ZVAPI_OPERATION_COUNT;

constexpr uint32_t kInterfaceIds[OP_COUNT] = {
#define ZVAPI_ID(identifier, value, name, Method, parameters, arguments) identifier,
    ZVAPI_OPERATIONS(ZVAPI_ID)
#undef ZVAPI_ID
};

void* g_operations[OP_COUNT] = {};
INIT_ONCE g_loadOnce = INIT_ONCE_STATIC_INIT;

// Loads the library once per process and keeps it loaded; a missing library leaves every slot empty.
BOOL WINAPI loadOperations(PINIT_ONCE, PVOID, PVOID*) {
    HMODULE library = LoadLibraryW(L"zvapi64.dll");
    if (library == nullptr)
        return TRUE;
    // Through void(*)() so that compilers accept the cast between unrelated function types.
    auto queryInterface = reinterpret_cast<PFN_zvapi_QueryInterface>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "zvapi_QueryInterface")));
    if (queryInterface == nullptr)
        return TRUE;
    for (size_t op = 0; op < OP_COUNT; ++op) g_operations[op] = queryInterface(kInterfaceIds[op]);
    return TRUE;
}

template <typename Function, Operation op, typename... Args>
ZvStatus call(Args... args) {
    InitOnceExecuteOnce(&g_loadOnce, loadOperations, nullptr, nullptr);
    auto function = reinterpret_cast<Function>(g_operations[op]);
    if (function == nullptr)
        return ZV_STATUS_LIBRARY_NOT_FOUND;
    return function(args...);
}

}  // namespace

// Each operation passes its arguments on to the function loaded into its slot.
#define ZVAPI_DEFINE(identifier, value, name, Method, parameters, arguments) \
    ZvStatus name parameters {                                               \
        return call<PFN_##name, OP_##name> arguments;                        \
    }
ZVAPI_OPERATIONS(ZVAPI_DEFINE)
#undef ZVAPI_DEFINE
