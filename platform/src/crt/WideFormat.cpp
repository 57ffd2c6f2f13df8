/*
 * Walks a wide printf format once, copying plain text and rewriting the size and letter of string
 * and character conversions: %s becomes %ls, while %S and %hs become %s.
 */
#include "crt/WideFormat.h"

#include <cwchar>

namespace sw {
namespace {

bool IsFlagOrWidth(wchar_t c) {
    // wcschr also matches the terminator, so the caller tests for it first.
    return std::wcschr(L"-+ #0123456789.*", c) != nullptr;
}

}  // namespace

std::wstring ToLibcWideFormat(const wchar_t* format) {
    std::wstring out;
    while (*format) {
        if (*format != L'%') {
            out.push_back(*format++);
            continue;
        }
        out.push_back(*format++);
        if (*format == L'%') {
            out.push_back(*format++);
            continue;
        }
        while (*format && IsFlagOrWidth(*format)) out.push_back(*format++);
        // Explicit sizes: h = narrow, l and w = wide, for s and c alike.
        wchar_t size = 0;
        if (*format == L'h' || *format == L'w' || (*format == L'l' && format[1] != L'l')) {
            wchar_t next = format[1];
            if (next == L's' || next == L'c' || next == L'S' || next == L'C')
                size = *format++;
        }
        wchar_t conversion = *format;
        bool isString = conversion == L's' || conversion == L'S';
        bool isChar = conversion == L'c' || conversion == L'C';
        // The letter, or the terminator after a lone %, is left unread here; the outer loop then
        // copies it as text or stops, so %5.2f survives intact.
        if (!isString && !isChar) {
            if (size)
                out.push_back(size);
            continue;  // any other conversion passes through unchanged
        }
        bool wide = size ? size != L'h' : (conversion == L's' || conversion == L'c');
        if (wide)
            out.push_back(L'l');
        out.push_back(isString ? L's' : L'c');
        ++format;
    }
    return out;
}

}  // namespace sw
