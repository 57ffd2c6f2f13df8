// strerror_s: the C runtime's text for an error number, cut to the buffer when it does not fit.
#include <windows.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

EXTERN_C errno_t strerror_s(char* buffer, size_t size, int errnum) {
    if (!buffer || size == 0)
        return EINVAL;
    char scratch[256];
    const char* text = strerror_r(errnum, scratch, sizeof scratch);  // the GNU form returns the text
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return 0;
}
