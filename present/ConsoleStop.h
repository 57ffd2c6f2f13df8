// Ctrl-C, Ctrl-Break and closing the console end a present test the way q does: the console's
// pending read is cancelled, the console sees end of input and the test tears down as usual. A second
// request while the first is being handled ends the process at once.
#pragma once

// Installs the console control handler for as long as it lives; scopes nest. Constructed on the thread
// that runs the test's console.
class ConsoleStopScope {
  public:
    ConsoleStopScope();
    ~ConsoleStopScope();
    ConsoleStopScope(const ConsoleStopScope&) = delete;
    ConsoleStopScope& operator=(const ConsoleStopScope&) = delete;
};

// True once a stop has been requested; it stays requested for the rest of the process.
bool consoleStopRequested();

// For the worker, when it has ended the test and nothing more can be shown: the console's pending read
// ends as it does for Ctrl-C, so the test tears down without waiting for a key. Does not count as a
// stop request.
void endConsoleWait();

// Brackets one blocking read of the console: a stop requested meanwhile cancels the read.
// stopRequested() is checked before the read and after it.
class CancellableConsoleRead {
  public:
    CancellableConsoleRead();
    ~CancellableConsoleRead();
    CancellableConsoleRead(const CancellableConsoleRead&) = delete;
    CancellableConsoleRead& operator=(const CancellableConsoleRead&) = delete;
    // True when a stop has been requested or the worker ended the wait; tells whoever asked that the
    // console has seen it.
    bool stopRequested() const;
};
