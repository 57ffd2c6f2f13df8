/*
 * Converts one character at a time, carrying the conversion state along; the first failure
 * discards what was converted so far.
 */
#include "win32/WideString.h"

#include <climits>
#include <cwchar>

namespace sw {

std::optional<std::string> ToMultibyte(const wchar_t* wide) {
    std::string out;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (; *wide; ++wide) {
        size_t n = std::wcrtomb(bytes, *wide, &state);
        if (n == static_cast<size_t>(-1))
            return std::nullopt;
        out.append(bytes, n);
    }
    return out;
}

std::optional<std::wstring> ToWide(const char* narrow) {
    std::wstring out;
    std::mbstate_t state{};
    // Leaves out the terminating null, for which mbrtowc would return 0 and the loop would not
    // advance.
    const char* end = narrow + std::char_traits<char>::length(narrow);
    while (narrow < end) {
        wchar_t wc;
        size_t n = std::mbrtowc(&wc, narrow, static_cast<size_t>(end - narrow), &state);
        // -1 is an invalid sequence, -2 a character cut off by the end of the string.
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2))
            return std::nullopt;
        out.push_back(wc);
        narrow += n;
    }
    return out;
}

}  // namespace sw
