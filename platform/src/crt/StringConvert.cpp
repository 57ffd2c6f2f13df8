// mbstowcs_s and wcstombs_s with the Windows rules: `count` caps the characters (or bytes)
// converted, _TRUNCATE converts what fits and returns STRUNCATE, a null destination of size 0
// asks for the size of the whole string (`count` is then ignored). `converted` always counts the
// terminator.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

namespace {

// Stores `value` (cut at `fit` characters when it must be truncated) into dest.
template <typename Char>
errno_t Store(size_t* converted, Char* dest, size_t destSize, const std::basic_string<Char>& value,
              size_t fit, size_t count) {
    if (!dest) {
        if (converted)
            *converted = value.size() + 1;
        return 0;
    }
    size_t length = value.size();
    errno_t result = 0;
    if (length + 1 > destSize) {
        if (count != _TRUNCATE) {
            dest[0] = Char{};
            if (converted)
                *converted = 0;
            return ERANGE;
        }
        length = fit;
        result = STRUNCATE;
    }
    value.copy(dest, length);
    dest[length] = Char{};
    if (converted)
        *converted = length + 1;
    return result;
}

template <typename Char>
errno_t Fail(size_t* converted, Char* dest, size_t destSize, errno_t error) {
    if (converted)
        *converted = 0;
    if (dest && destSize > 0)
        dest[0] = Char{};
    return error;
}

}  // namespace

EXTERN_C errno_t mbstowcs_s(size_t* converted, wchar_t* dest, size_t destSize, const char* src,
                            size_t count) {
    if ((!dest && destSize > 0) || (dest && destSize == 0) || !src)
        return Fail(converted, dest, destSize, EINVAL);
    const size_t limit = dest ? count : _TRUNCATE;
    std::wstring wide;
    std::mbstate_t state{};
    const char* end = src + std::char_traits<char>::length(src);
    while (src < end && (limit == _TRUNCATE || wide.size() < limit)) {
        wchar_t wc;
        size_t n = std::mbrtowc(&wc, src, static_cast<size_t>(end - src), &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            return Fail(converted, dest, destSize, EILSEQ);
        }
        wide.push_back(wc);
        src += n;
    }
    size_t fit = destSize > 0 ? destSize - 1 : 0;
    return Store(converted, dest, destSize, wide, fit, count);
}

EXTERN_C errno_t wcstombs_s(size_t* converted, char* dest, size_t destSize, const wchar_t* src,
                            size_t count) {
    if ((!dest && destSize > 0) || (dest && destSize == 0) || !src)
        return Fail(converted, dest, destSize, EINVAL);
    const size_t limit = dest ? count : _TRUNCATE;
    std::string narrow;
    // The longest prefix of whole characters that fits beside the terminator, for _TRUNCATE.
    size_t fit = 0;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (; *src; ++src) {
        size_t n = std::wcrtomb(bytes, *src, &state);
        if (n == static_cast<size_t>(-1))
            return Fail(converted, dest, destSize, EILSEQ);
        // A character is never split: one that would pass `count` ends the conversion.
        if (limit != _TRUNCATE && narrow.size() + n > limit)
            break;
        narrow.append(bytes, n);
        if (narrow.size() < destSize)
            fit = narrow.size();
    }
    return Store(converted, dest, destSize, narrow, fit, count);
}
