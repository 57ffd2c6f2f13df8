/*
 * Stores data under GUID names, as a copy of the caller's bytes or as a COM pointer with a counted
 * reference. Both setters build an Entry and pass it to Replace, which swaps it in under m_mutex.
 * Get reads under the same mutex, so it never sees a half-replaced entry.
 */
#include "dxgi/PrivateData.h"

namespace sw {

PrivateData::~PrivateData() {
    for (auto& [name, entry] : m_entries) {
        if (entry.unknown)
            entry.unknown->Release();
    }
}

void PrivateData::Replace(REFGUID name, Entry entry) {
    IUnknown* previous = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(name);
        if (it != m_entries.end()) {
            previous = it->second.unknown;
            m_entries.erase(it);
        }
        // An entry without bytes or pointer is not stored, which is how both setters remove a
        // name; non-null data of size 0 ends here too.
        if (entry.unknown || !entry.bytes.empty())
            m_entries.emplace(name, std::move(entry));
    }
    // Released outside the lock: the object may call back into its owner.
    if (previous)
        previous->Release();
}

HRESULT PrivateData::Set(REFGUID name, UINT dataSize, const void* data) {
    if (!data && dataSize != 0)
        return E_INVALIDARG;
    Entry entry;
    if (data) {
        auto bytes = static_cast<const unsigned char*>(data);
        entry.bytes.assign(bytes, bytes + dataSize);
    }
    Replace(name, std::move(entry));
    return S_OK;
}

HRESULT PrivateData::SetInterface(REFGUID name, const IUnknown* unknown) {
    Entry entry;
    if (unknown) {
        entry.unknown = const_cast<IUnknown*>(unknown);
        // Taken before Replace releases the previous pointer, so setting the same object again
        // cannot drop its last reference.
        entry.unknown->AddRef();
        // The entry's bytes are the pointer value itself, so Get returns it like any other data,
        // with size sizeof(IUnknown*).
        entry.bytes.resize(sizeof(IUnknown*));
        std::memcpy(entry.bytes.data(), &entry.unknown, sizeof(IUnknown*));
    }
    Replace(name, std::move(entry));
    return S_OK;
}

HRESULT PrivateData::Get(REFGUID name, UINT* dataSize, void* data) const {
    if (!dataSize)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(name);
    if (it == m_entries.end()) {
        *dataSize = 0;
        return DXGI_ERROR_NOT_FOUND;
    }
    const Entry& entry = it->second;
    UINT size = static_cast<UINT>(entry.bytes.size());
    if (!data) {
        *dataSize = size;
        return S_OK;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return DXGI_ERROR_MORE_DATA;
    }
    std::memcpy(data, entry.bytes.data(), size);
    *dataSize = size;
    // An interface handed out counts as a new reference, as COM getters do.
    if (entry.unknown)
        entry.unknown->AddRef();
    return S_OK;
}

}  // namespace sw
