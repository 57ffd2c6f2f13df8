// GetEnvironmentVariableW/A with the Windows return rules: the length without the terminator
// when the value fits, the size needed with the terminator when it does not (the buffer is then
// left alone), 0 and ERROR_ENVVAR_NOT_FOUND when absent. An empty variable counts as absent, as
// Windows cannot hold one.
#include "win32/LastError.h"
#include "win32/WideString.h"

#include <cstdlib>
#include <string>

namespace {

// The value, or null (with the last error set) when absent or empty.
const char* LookupVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return nullptr;
    }
    return value;
}

template <typename Char>
DWORD CopyOut(const std::basic_string<Char>& value, Char* buffer, DWORD size) {
    DWORD length = static_cast<DWORD>(value.size());
    if (!buffer || size <= length)
        return length + 1;
    value.copy(buffer, length);
    buffer[length] = Char{};
    return length;
}

}  // namespace

EXTERN_C DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    if (!name)
        return sw::FailWith(ERROR_INVALID_PARAMETER, DWORD{0});
    const char* value = LookupVariable(name);
    if (!value)
        return 0;
    return CopyOut(std::string(value), buffer, size);
}

EXTERN_C DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (!name)
        return sw::FailWith(ERROR_INVALID_PARAMETER, DWORD{0});
    // A name the locale cannot encode cannot be in the environment.
    auto narrowName = sw::ToMultibyte(name);
    if (!narrowName)
        return sw::FailWith(ERROR_ENVVAR_NOT_FOUND, DWORD{0});
    const char* value = LookupVariable(narrowName->c_str());
    if (!value)
        return 0;
    auto wide = sw::ToWide(value);
    if (!wide)
        return sw::FailWith(ERROR_NO_UNICODE_TRANSLATION, DWORD{0});
    return CopyOut(*wide, buffer, size);
}
