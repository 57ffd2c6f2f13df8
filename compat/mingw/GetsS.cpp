// gets_s for the MinGW-w64 build. MinGW's headers declare it, but msvcrt.dll, the C runtime MinGW-w64
// links by default, does not export it. This one behaves as the Windows CRT's does when its
// invalid-parameter handler returns: one line of stdin without its line end (stdin is a text-mode
// stream, so "\r\n" already reads as "\n"); a line too long for the buffer is discarded whole, the
// buffer emptied and null returned; null at end of input.
#include <cstddef>
#include <cstdio>

namespace {

char* __cdecl GetsS(char* buffer, size_t size) {
    if (!buffer || size == 0)
        return nullptr;
    _lock_file(stdin);
    size_t length = 0;
    bool tooLong = false;
    int c = _getc_nolock(stdin);
    const bool atEnd = c == EOF;
    for (; c != EOF && c != '\n'; c = _getc_nolock(stdin)) {
        if (length + 1 < size) {
            buffer[length++] = static_cast<char>(c);
        } else {
            tooLong = true;  // keep reading: the rest of the line is discarded
        }
    }
    _unlock_file(stdin);
    buffer[tooLong ? 0 : length] = '\0';
    if (atEnd || tooLong)
        return nullptr;
    return buffer;
}

}  // namespace

// The headers declare gets_s as imported from the runtime DLL, so callers go through this pointer.
extern "C" {
char*(__cdecl* __imp_gets_s)(char*, size_t) = GetsS;
}
