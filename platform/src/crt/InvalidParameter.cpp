// _set_invalid_parameter_handler: a checked CRT function given a parameter it rejects (gets_s given a
// line longer than its buffer) calls this handler; the function then fails as documented only if the
// handler returns. The CRT's default handler ends the process at once, and so does this one.
#include "crt/InvalidParameter.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<_invalid_parameter_handler> g_handler{nullptr};

}  // namespace

EXTERN_C _invalid_parameter_handler _set_invalid_parameter_handler(_invalid_parameter_handler handler) {
    return g_handler.exchange(handler);
}

EXTERN_C _invalid_parameter_handler _get_invalid_parameter_handler(void) {
    return g_handler;
}

namespace sw {

void InvalidParameter() {
    const _invalid_parameter_handler handler = g_handler;
    if (handler == nullptr)
        std::abort();  // the default: no clean-up, as the CRT's fast fail
    // The release CRT passes no expression, function or file.
    handler(nullptr, nullptr, nullptr, 0, 0);
}

}  // namespace sw
