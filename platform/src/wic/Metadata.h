// The metadata a frame's query reader answers: the container it came from and the named items that
// were found in the file (only numeric items are modelled).
#pragma once

#include <wincodec.h>

#include <string>
#include <utility>
#include <vector>

namespace sw::wic {

struct MetadataValue {
    VARTYPE type;  // VT_UI1, VT_UI2 or VT_UI4
    uint32_t number;
};

struct MetadataTable {
    GUID container = GUID_WICPixelFormatUndefined;
    std::vector<std::pair<std::wstring, MetadataValue>> items;

    void Add(const wchar_t* name, VARTYPE type, uint32_t number) { items.push_back({name, {type, number}}); }
};

}  // namespace sw::wic
