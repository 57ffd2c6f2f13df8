// The stripe and image tests are not part of this build yet: their commands say so instead of
// pretending to run.
#include <cstdio>

#include "present/PresentTests.h"

namespace {

bool reportUnavailable(const char* function) {
    fprintf(stderr, "%s: present tests are not available in this build\n", function);
    return false;
}

}  // namespace

bool runDerudiZivuVsPattern() { return reportUnavailable("runDerudiZivuVsPattern"); }

bool runDerudiZivuImage(const wchar_t*) { return reportUnavailable("runDerudiZivuImage"); }
