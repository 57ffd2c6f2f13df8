// The debug log. The variable is read on every message and the file opened for append, so a
// test can point it elsewhere at any time and every line is on disk before the call returns.
#include "debug/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace sw {
namespace {

std::atomic<bool> g_debugLayer{false};
std::mutex g_logMutex;

void AppendLine(const char* line) {
    std::lock_guard lock(g_logMutex);
    const char* path = std::getenv("D3D12_DEBUG_LOG");
    if (!path || !*path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line);
        std::fclose(file);
    }
}

}  // namespace

bool DebugLayerEnabled() {
    return g_debugLayer.load(std::memory_order_relaxed);
}

void EnableDebugLayer() {
    g_debugLayer.store(true, std::memory_order_relaxed);
}

void DebugMessage(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AppendLine(line);
}

void AssertFailed(const char* what, const char* file, int line) {
    DebugMessage("ASSERT: %s (%s:%d)", what, file, line);
    // The process is about to die; say why where a developer will look first.
    std::fprintf(stderr, "vrdplatform: internal error: %s (%s:%d)\n", what, file, line);
    std::abort();
}

}  // namespace sw
