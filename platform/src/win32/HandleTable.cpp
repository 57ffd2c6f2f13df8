#include "win32/HandleTable.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace sw {
namespace {

// Handle values are small multiples of four, as on Windows, and never reused so a stale handle
// cannot reach a newer object.
class HandleTable {
  public:
    HANDLE Insert(std::shared_ptr<KernelObject> object) {
        std::lock_guard lock(m_mutex);
        m_nextValue += 4;
        m_objects.emplace(m_nextValue, std::move(object));
        return reinterpret_cast<HANDLE>(m_nextValue);
    }

    std::shared_ptr<KernelObject> Lookup(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
        return it == m_objects.end() ? nullptr : it->second;
    }

    // The object is released outside the lock: its destructor may itself use the table.
    bool Remove(HANDLE handle) {
        std::shared_ptr<KernelObject> removed;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
            if (it == m_objects.end())
                return false;
            removed = std::move(it->second);
            m_objects.erase(it);
        }
        return true;
    }

  private:
    std::mutex m_mutex;
    uintptr_t m_nextValue = 0x100;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> m_objects;
};

// Never destroyed: handles may be closed from static destructors of other libraries.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    return Table().Insert(std::move(object));
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    return Table().Lookup(handle);
}

bool RemoveHandle(HANDLE handle) {
    return Table().Remove(handle);
}

}  // namespace sw
