// The software platform's debug log and invariant checks.
//
// Validation errors and calls the platform does not model go to the file named by D3D12_DEBUG_LOG
// (nothing is written when it is unset); they never reach the application's stdout or stderr.
#pragma once

namespace sw {

// True once ID3D12Debug::EnableDebugLayer has been called in this process.
bool DebugLayerEnabled();
void EnableDebugLayer();

// Appends one line to the debug log (a line end is added). Thread-safe.
void DebugMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sw

// A broken internal invariant: logged with file:line, then the process aborts.
#define SW_ASSERT(cond)                                    \
    do {                                                   \
        if (!(cond))                                       \
            ::sw::AssertFailed(#cond, __FILE__, __LINE__); \
    } while (0)
// The caller asked for something this platform does not model: logged, and the call fails.
#define SW_UNSUPPORTED(what) ::sw::DebugMessage("UNSUPPORTED: %s (%s:%d)", what, __FILE__, __LINE__)
// A method of an interface the platform does not implement: logged, returns E_NOTIMPL where it can.
#define SW_UNIMPLEMENTED(method) ::sw::DebugMessage("UNIMPLEMENTED: %s (%s:%d)", method, __FILE__, __LINE__)

namespace sw {
[[noreturn]] void AssertFailed(const char* what, const char* file, int line);
}
