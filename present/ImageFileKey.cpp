#include "present/ImageFileKey.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "render/ImagePath.h"

namespace {

// At most 127 characters and the terminating null.
constexpr size_t kRestOfLineSize = 128;

}  // namespace

void readImageFileRequest(const char* testName, const std::function<void(const wchar_t*)>& setImageFile) {
    char rest_of_stdin[kRestOfLineSize];
    // The bounded read rejects a line that does not fit, discarding all of it; a name cut short would
    // load some other file.
    if (gets_s(rest_of_stdin, kRestOfLineSize) == nullptr) {
        // Input ended right after the F: nothing was typed, and the console ends at its next key.
        if (feof(stdin))
            return;
        fprintf(stderr, "%s: File name longer than %zu characters; no file requested.\n", testName,
                kRestOfLineSize - 1);
        return;
    }
    printf("you requested file: %s\n", rest_of_stdin);
    // The same conversion as the name given at start-up, so both name the same file. Whether it names
    // a loadable picture is the renderer's to find out.
    const std::wstring image_pathw = WidenImagePath(rest_of_stdin);
    setImageFile(image_pathw.c_str());
}
