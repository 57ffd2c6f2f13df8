// The Windows wide printf family reads %s and %c as wide and %S and %C as narrow; the C library
// reads them the other way round. This rewrites a Windows wide format for vswprintf.
#pragma once

#include <string>

namespace sw {

std::wstring ToLibcWideFormat(const wchar_t* format);

}  // namespace sw
