// fopen_s and _wfopen_s: the error number instead of a null FILE*, and the out pointer cleared.
#include "win32/WideString.h"

#include <windows.h>

#include <cerrno>

EXTERN_C errno_t fopen_s(FILE** file, const char* fileName, const char* mode) {
    if (!file)
        return EINVAL;
    *file = nullptr;
    if (!fileName || !mode)
        return EINVAL;
    *file = std::fopen(fileName, mode);
    return *file ? 0 : errno;
}

EXTERN_C errno_t _wfopen_s(FILE** file, const wchar_t* fileName, const wchar_t* mode) {
    if (!file)
        return EINVAL;
    *file = nullptr;
    if (!fileName || !mode)
        return EINVAL;
    auto narrowName = sw::ToMultibyte(fileName);
    auto narrowMode = sw::ToMultibyte(mode);
    if (!narrowName)
        return EILSEQ;
    if (!narrowMode)
        return EINVAL;
    return fopen_s(file, narrowName->c_str(), narrowMode->c_str());
}
