// The present tests are not part of this build yet: each command says so instead of pretending to run.
#include <cstdio>

#include "present/PresentTests.h"

namespace {

bool reportUnavailable(const char* function) {
    fprintf(stderr, "%s: present tests are not available in this build\n", function);
    return false;
}

}  // namespace

bool derudiZivuPresentVsyncTest(uint32_t, uint32_t, bool, bool) {
    return reportUnavailable("derudiZivuPresentVsyncTest");
}

bool derudiZivuDscPresentVsyncTest(uint32_t, uint32_t, bool, bool, const DscConfig&, uint32_t) {
    return reportUnavailable("derudiZivuDscPresentVsyncTest");
}

bool runDerudiZivuVsPattern() { return reportUnavailable("runDerudiZivuVsPattern"); }

bool runDerudiZivuImage(const wchar_t*) { return reportUnavailable("runDerudiZivuImage"); }
