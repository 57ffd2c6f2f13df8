/*
 * Maps class ids to factory functions in one process-wide list behind a mutex; registration and
 * lookup both scan it linearly, comparing ids.
 */
#include "com/ComClassRegistry.h"

#include <mutex>
#include <vector>

namespace sw {
namespace {

struct Registration {
    CLSID clsid;
    ComClassFactory factory;
};

// Function-local so registration from other files' static initialisers finds it built.
struct Registry {
    std::mutex mutex;
    std::vector<Registration> classes;
};
Registry& TheRegistry() {
    // Allocated once and not deleted, so lookups during static destruction still find a live mutex
    // and list.
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

void RegisterComClass(const CLSID& clsid, ComClassFactory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (Registration& entry : registry.classes) {
        if (entry.clsid == clsid) {
            // A repeated id overwrites its entry, so the list holds one entry per id.
            entry.factory = factory;
            return;
        }
    }
    registry.classes.push_back({clsid, factory});
}

ComClassFactory FindComClass(const CLSID& clsid) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const Registration& entry : registry.classes) {
        if (entry.clsid == clsid)
            return entry.factory;
    }
    return nullptr;
}

}  // namespace sw
