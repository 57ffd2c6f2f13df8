// strcpy_s and wcscpy_s: on any failure the destination (when usable) is left an empty string.
#include <windows.h>

#include <cerrno>
#include <string>

namespace {

template <typename Char>
errno_t CopyString(Char* dest, size_t destSize, const Char* src) {
    if (!dest || destSize == 0)
        return EINVAL;
    if (!src) {
        dest[0] = Char{};
        return EINVAL;
    }
    size_t length = std::char_traits<Char>::length(src);
    if (length >= destSize) {
        dest[0] = Char{};
        return ERANGE;
    }
    std::char_traits<Char>::copy(dest, src, length + 1);
    return 0;
}

}  // namespace

EXTERN_C errno_t strcpy_s(char* dest, size_t destSize, const char* src) {
    return CopyString(dest, destSize, src);
}

EXTERN_C errno_t wcscpy_s(wchar_t* dest, size_t destSize, const wchar_t* src) {
    return CopyString(dest, destSize, src);
}
