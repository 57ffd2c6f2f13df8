// sprintf_s and swprintf_s: output that does not fit is an error (-1) and leaves an empty
// string, where snprintf would truncate.
#include "crt/WideFormat.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

EXTERN_C int sprintf_s(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0)
        return -1;
    if (!format) {
        buffer[0] = '\0';
        return -1;
    }
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0 || static_cast<size_t>(written) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return written;
}

EXTERN_C int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...) {
    if (!buffer || size == 0)
        return -1;
    if (!format) {
        buffer[0] = L'\0';
        return -1;
    }
    std::wstring libcFormat = sw::ToLibcWideFormat(format);
    va_list args;
    va_start(args, format);
    // vswprintf returns -1 both for errors and for output that does not fit.
    int written = std::vswprintf(buffer, size, libcFormat.c_str(), args);
    va_end(args);
    if (written < 0) {
        buffer[0] = L'\0';
        return -1;
    }
    return written;
}
