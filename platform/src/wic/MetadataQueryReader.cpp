/*
 * Answers metadata queries from the table handed over at construction, which no method changes, so
 * no locking is needed. GetMetadataByName walks the items in order and turns the first match into
 * a PROPVARIANT of the item's type. The search is linear and compares whole names, not path
 * segments.
 */
#include "wic/MetadataQueryReader.h"

#include "debug/Debug.h"

#include <cwctype>

namespace sw::wic {
namespace {

bool SameName(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    // Both names must end together, so a name that is only a prefix of the other does not match.
    return i == a.size() && !b[i];
}

}  // namespace

HRESULT MetadataQueryReader::GetContainerFormat(GUID* format) {
    if (!format)
        return E_INVALIDARG;
    *format = m_table.container;
    return S_OK;
}

HRESULT MetadataQueryReader::GetLocation(UINT maxLength, WCHAR* namespaceName, UINT* actualLength) {
    // A frame's reader sits at the root of the query namespace.
    if (!actualLength)
        return E_INVALIDARG;
    *actualLength = 2;
    // The length, slash plus terminator, is already written, so a null buffer serves as a size
    // query.
    if (!namespaceName)
        return S_OK;
    if (maxLength < 2)
        return WINCODEC_ERR_INSUFFICIENTBUFFER;
    namespaceName[0] = L'/';
    namespaceName[1] = L'\0';
    return S_OK;
}

HRESULT MetadataQueryReader::GetMetadataByName(LPCWSTR name, PROPVARIANT* value) {
    if (!name)
        return E_INVALIDARG;
    // Leaves the value as VT_EMPTY when the name is not found.
    if (value)
        PropVariantInit(value);
    for (const auto& [itemName, item] : m_table.items) {
        if (!SameName(itemName, name))
            continue;
        if (!value)
            return S_OK;  // a null value asks whether the item exists
        value->vt = item.type;
        // The union member must fit the type tag. Numbers too wide are cut: 300 as VT_UI1 becomes
        // 44.
        switch (item.type) {
            case VT_UI1:
                value->bVal = static_cast<UCHAR>(item.number);
                break;
            case VT_UI2:
                value->uiVal = static_cast<USHORT>(item.number);
                break;
            default:
                value->ulVal = item.number;
                break;
        }
        return S_OK;
    }
    return WINCODEC_ERR_PROPERTYNOTFOUND;
}

HRESULT MetadataQueryReader::GetEnumerator(IEnumString** names) {
    if (names)
        *names = nullptr;
    SW_UNIMPLEMENTED("IWICMetadataQueryReader::GetEnumerator");
    return E_NOTIMPL;
}

}  // namespace sw::wic
