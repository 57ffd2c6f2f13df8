// The private-data store behind SetPrivateData/SetPrivateDataInterface/GetPrivateData, with the
// documented return rules. Thread-safe; reusable by any COM object of the platform.
#pragma once

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace sw {

class PrivateData {
  public:
    PrivateData() = default;
    PrivateData(const PrivateData&) = delete;
    PrivateData& operator=(const PrivateData&) = delete;
    ~PrivateData();

    // Null data with size 0 removes the entry.
    HRESULT Set(REFGUID name, UINT dataSize, const void* data);
    // Keeps a reference to `unknown`; null removes the entry.
    HRESULT SetInterface(REFGUID name, const IUnknown* unknown);
    // Null data asks for the size only; a short buffer gives DXGI_ERROR_MORE_DATA and the size.
    HRESULT Get(REFGUID name, UINT* dataSize, void* data) const;

  private:
    struct Entry {
        std::vector<unsigned char> bytes;
        IUnknown* unknown = nullptr;  // holds a reference while set
    };
    struct GuidLess {
        bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
    };

    void Replace(REFGUID name, Entry entry);

    mutable std::mutex m_mutex;
    std::map<GUID, Entry, GuidLess> m_entries;
};

}  // namespace sw
