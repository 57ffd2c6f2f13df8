#include "present/ConsoleImageFileKey.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/ImagePath.h"

namespace {

// At most 127 characters and the terminating null.
constexpr size_t kRestOfLineSize = 128;

void __cdecl returnFromInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                                        uintptr_t) {}

// The Microsoft C runtime hands a line too long for gets_s's buffer to the invalid-parameter handler,
// whose default ends the process at once (no teardown, the display left taken). For the one read, a
// handler that returns, so gets_s fails as documented and the line is reported below.
class InvalidParameterReturns {
  public:
    InvalidParameterReturns() : m_previous(_set_invalid_parameter_handler(returnFromInvalidParameter)) {}
    ~InvalidParameterReturns() { _set_invalid_parameter_handler(m_previous); }
    InvalidParameterReturns(const InvalidParameterReturns&) = delete;
    InvalidParameterReturns& operator=(const InvalidParameterReturns&) = delete;

  private:
    const _invalid_parameter_handler m_previous;
};

}  // namespace

void readImageFileRequest(const char* testName, const std::function<void(const wchar_t*)>& setImageFile) {
    char rest_of_stdin[kRestOfLineSize];
    // The bounded read rejects a line that does not fit, discarding all of it; a name cut short would
    // load some other file.
    char* line = nullptr;
    {
        const InvalidParameterReturns keepGoing;
        line = gets_s(rest_of_stdin, kRestOfLineSize);
    }
    if (line == nullptr) {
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
