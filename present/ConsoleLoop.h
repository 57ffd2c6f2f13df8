// The key menu of a present test, run on the test's main thread while the worker presents.
#pragma once

#include <functional>
#include <thread>

#include "present/PresentTestRunContext.h"

// Keys beyond the common ones, for the tests that have them.
struct ConsoleExtras {
    const char* menuLines;  // printed between "  4: ..." and "  q: ..."
    // Called with every key the common menu does not know.
    std::function<void(int key)> handleKey;
};

// Runs the menu until q (or end of input) or until the worker sets bQuit; the worker has always been
// joined when it returns.
void runTestConsole(PresentTestContext& context, std::thread& renderWorker, const ConsoleExtras* extras);
