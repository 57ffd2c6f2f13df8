/*
 * Decodes a narrow name one character at a time under the current C locale, and asks the shell
 * library whether a path exists.
 */
#include "render/ImagePath.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <cwchar>

std::wstring WidenImagePath(const char* path) {
    std::wstring wide;
    std::mbstate_t state{};
    const char* end = path + std::strlen(path);
    while (path < end) {
        wchar_t c = 0;
        const size_t used = std::mbrtowc(&c, path, static_cast<size_t>(end - path), &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            wide.push_back(L'\uFFFD');
            // A failed or cut-off sequence leaves the state unusable, so decoding starts afresh
            // one byte on.
            state = std::mbstate_t{};
            ++path;
            continue;
        }
        wide.push_back(c);
        path += used;
    }
    return wide;
}

bool ImagePathExists(const std::wstring& path) {
    return PathFileExistsW(path.c_str()) != FALSE;
}
