/*
 * Parses narrow or wide text into 32 bits: leading blanks, an optional sign, then decimal, octal
 * or hexadecimal digits up to the first character that does not fit the base; null or digitless
 * text gives 0.
 */
#include "display/NumberConversion.h"

#include <cwctype>
#include <type_traits>

namespace {

int digitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    // Not below any base used here, so the terminator or a foreign character ends the digit loop.
    return 36;
}

template <typename Char>
uint32_t convert(const Char* text) {
    if (text == nullptr)
        return 0;
    const Char* p = text;
    while (std::iswspace(static_cast<wint_t>(static_cast<std::make_unsigned_t<Char>>(*p)))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    unsigned base = 10;
    // The prefix counts only with a hexadecimal digit behind it: 0x1F gives 31, while 0xg is read
    // as octal and gives 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    // Accumulate in 64 bits and saturate: anything past 32 bits is an overflow.
    uint64_t value = 0;
    bool overflow = false;
    for (; digitValue(*p) < static_cast<int>(base); ++p) {
        value = value * base + static_cast<unsigned>(digitValue(*p));
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    // Decided before the sign, so -4294967296 gives 0xFFFFFFFF; -1 gives the same by wrapping
    // below.
    if (overflow)
        return 0xFFFFFFFFu;
    const uint32_t result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

}  // namespace

uint32_t convertUnsigned32(const char* text) {
    return convert(text);
}
uint32_t convertUnsigned32(const wchar_t* text) {
    return convert(text);
}
