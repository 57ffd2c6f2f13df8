// gets_s: one line of stdin without its line end. As the Windows CRT does: a line too long for the
// buffer is discarded whole and goes to the invalid-parameter handler; if that returns, the buffer is
// emptied and null returned. stdin is read as Windows reads it in text mode: "\r\n" ends a line
// like "\n".
#include <windows.h>

#include "crt/InvalidParameter.h"

namespace {

// Reads one character; "\r\n" comes back as '\n'. Caller holds the stream lock.
int NextChar(FILE* stream) {
    int c = getc_unlocked(stream);
    if (c != '\r')
        return c;
    int next = getc_unlocked(stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        ungetc(next, stream);
    return '\r';
}

}  // namespace

EXTERN_C char* gets_s(char* buffer, size_t size) {
    if (!buffer || size == 0)
        return nullptr;
    flockfile(stdin);
    size_t length = 0;
    bool tooLong = false;
    int c = NextChar(stdin);
    bool atEnd = c == EOF;
    for (; c != EOF && c != '\n'; c = NextChar(stdin)) {
        if (length + 1 < size) {
            buffer[length++] = static_cast<char>(c);
        } else {
            tooLong = true;  // keep reading: the rest of the line is discarded
        }
    }
    funlockfile(stdin);
    buffer[tooLong ? 0 : length] = '\0';
    if (tooLong)
        sw::InvalidParameter();
    if (atEnd || tooLong)
        return nullptr;
    return buffer;
}
