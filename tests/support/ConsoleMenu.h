// The menu a present test's console prints before each key it reads, as the end-to-end tests expect it.
#pragma once

#include <string>

namespace vrdtest {

// The display keys 1 to 4, then `extraOptions` (whole lines, as the test's own keys print), then q.
inline std::string consoleMenu(const std::string& extraOptions = "") {
    return "Select an option.\n"
           "  1: turn on the display\n"
           "  2: turn off the display\n"
           "  3: blank the display\n"
           "  4: unblank the display\n" +
           extraOptions + "  q: quit\n\n";
}

}  // namespace vrdtest
