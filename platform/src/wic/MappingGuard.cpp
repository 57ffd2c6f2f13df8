/*
 * Keeps a fixed table of guarded address ranges and a process-wide SIGBUS handler that looks the
 * faulting address up in it. GuardMapping installs the handler on its first call and fills a free
 * slot; UnguardMapping frees it. Both take the mutex, but the handler cannot, as it may interrupt
 * a thread that holds it, so the slot fields are atomics.
 */
#include "wic/MappingGuard.h"

#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace sw::wic {
namespace {

// Read lock-free by the handler; written under g_mutex. begin 0 marks a free slot.
struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<std::atomic<bool>*> cut{nullptr};
};

constexpr size_t kRanges = 64;
GuardedRange g_ranges[kRanges];
std::mutex g_mutex;
struct sigaction g_previous = {};
uintptr_t g_pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardedRange& range : g_ranges) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        // The file ends before this page, so it ends before every later page of the mapping too.
        const uintptr_t page = address & ~(g_pageSize - 1);
        // Rounds up to whole pages. With 4096-byte pages, end 0x12800 and a fault at 0x11010, page
        // is 0x11000 and the length 0x1800 becomes 0x2000.
        const size_t length = (end - page + g_pageSize - 1) & ~(g_pageSize - 1);
        // MAP_FIXED replaces the file's pages in place, so the interrupted read runs again on
        // return and finds zeros.
        if (::mmap(reinterpret_cast<void*>(page), length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                   -1, 0) == MAP_FAILED)
            break;
        range.cut.load(std::memory_order_acquire)->store(true, std::memory_order_release);
        return;
    }
    // Not a guarded mapping: whoever handled bus errors before us does, on the read's second try.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    ::sigaction(SIGBUS, &g_previous, nullptr);
}

void InstallHandler() {
    g_pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    // SA_SIGINFO delivers the fault address. SA_NODEFER leaves SIGBUS unblocked while the handler
    // runs.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
}

}  // namespace

bool GuardMapping(const void* begin, size_t size, std::atomic<bool>* cut) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    std::lock_guard lock(g_mutex);
    for (GuardedRange& range : g_ranges) {
        if (range.begin.load(std::memory_order_relaxed) != 0)
            continue;
        const auto first = reinterpret_cast<uintptr_t>(begin);
        range.cut.store(cut, std::memory_order_release);
        range.end.store(first + size, std::memory_order_release);
        // Stored last: a handler that sees a nonzero begin then also sees the end and flag that
        // belong to it.
        range.begin.store(first, std::memory_order_release);
        return true;
    }
    return false;
}

void UnguardMapping(const void* begin) {
    std::lock_guard lock(g_mutex);
    for (GuardedRange& range : g_ranges) {
        // Matches the start address only, so pass the same pointer GuardMapping got.
        if (range.begin.load(std::memory_order_relaxed) == reinterpret_cast<uintptr_t>(begin)) {
            range.begin.store(0, std::memory_order_release);
            return;
        }
    }
}

}  // namespace sw::wic
