// What the console-control stand-in shares with the rest of the platform.
#pragma once

namespace sw {

// Ends the process as `signalNumber` does by default (a parent sees the signal, or 128 + its number).
[[noreturn]] void EndAtOnce(int signalNumber);

// The console signal (SIGINT or SIGTERM) last handed to the registered handlers; 0 when none was.
int LastConsoleSignal();

}  // namespace sw
