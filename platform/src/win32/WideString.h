// Conversions between wide strings and the multibyte strings of file names and the environment,
// using the C locale's LC_CTYPE (UTF-8 once Locale.cpp has run at library load).
#pragma once

#include <optional>
#include <string>

namespace sw {

// Null when `wide` has a character the locale cannot encode.
std::optional<std::string> ToMultibyte(const wchar_t* wide);
// Null when `narrow` is not a valid multibyte string in the locale.
std::optional<std::wstring> ToWide(const char* narrow);

}  // namespace sw
