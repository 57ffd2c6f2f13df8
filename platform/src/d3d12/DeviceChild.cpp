/*
 * Keeps an object's debug name as wide-character private data under WKPDID_D3DDebugObjectNameW and
 * turns it back into plain ASCII for log messages. Names set through SetName and through
 * SetPrivateData with that GUID are therefore the same thing.
 */
#include "d3d12/DeviceChild.h"

#include <cwchar>

namespace sw {

HRESULT SetDebugName(PrivateData& data, LPCWSTR name) {
    if (!name)
        return data.Set(WKPDID_D3DDebugObjectNameW, 0, nullptr);
    // The terminator is counted: with the two-byte wchar_t of Windows, "abc" takes 8 bytes.
    const auto bytes = static_cast<UINT>((std::wcslen(name) + 1) * sizeof(wchar_t));
    return data.Set(WKPDID_D3DDebugObjectNameW, bytes, name);
}

std::string DebugName(const PrivateData& data) {
    UINT size = 0;
    // The first Get passes no buffer and only asks for the size; less than one character counts as
    // unnamed.
    if (FAILED(data.Get(WKPDID_D3DDebugObjectNameW, &size, nullptr)) || size < sizeof(wchar_t))
        return {};
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    if (FAILED(data.Get(WKPDID_D3DDebugObjectNameW, &size, wide.data())))
        return {};
    std::string narrow;
    for (wchar_t c : wide) {
        if (c == L'\0')
            break;
        narrow += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';  // log text stays ASCII
    }
    return narrow;
}

}  // namespace sw
