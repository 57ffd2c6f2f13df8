// Wide names become file names through the C library's multibyte rules, so the library sets
// LC_CTYPE from the environment once, when it is loaded. A bare "C"/"POSIX" environment would make
// every non-ASCII name unconvertible; that case uses C.UTF-8 instead, the encoding of Linux file
// names in practice. Only LC_CTYPE changes: number formatting stays in the "C" locale.
#include <clocale>
#include <cstring>

namespace {

bool IsPlainCLocale(const char* name) {
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

__attribute__((constructor)) void SetMultibyteLocale() {
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (IsPlainCLocale(chosen))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace
