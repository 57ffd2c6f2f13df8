// PathFileExistsW: any existing file-system entry, file or folder.
#include "win32/WideString.h"

#include <shlwapi.h>
#include <sys/stat.h>

EXTERN_C BOOL WINAPI PathFileExistsW(LPCWSTR path) {
    if (!path || !*path)
        return FALSE;
    auto name = sw::ToMultibyte(path);
    struct stat info;
    return name && ::stat(name->c_str(), &info) == 0 ? TRUE : FALSE;
}
