#include "present/ConsoleKeys.h"

#include <cstdio>

#include "present/ConsoleStop.h"

int readConsoleKey() {
    CancellableConsoleRead read;
    if (read.stopRequested())
        return EOF;
    int key = getchar();
    if (key == '\r') {
        // Waits for the next character, as the C runtime does for a carriage return at the end of what
        // it has read so far.
        const int next = getchar();
        if (next == '\n')
            key = '\n';
        else if (next != EOF)
            ungetc(next, stdin);
    }
    if (read.stopRequested()) {
        // A cancelled read leaves the stream's error flag set; the key read meanwhile is dropped.
        clearerr(stdin);
        return EOF;
    }
    return key;
}
