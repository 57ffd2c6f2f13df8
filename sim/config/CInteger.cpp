#include "sim/config/CInteger.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace sim {

std::optional<int64_t> ParseCInteger(std::string_view text) {
    // strtoll would skip leading blanks and accept a bare sign; neither is a number here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(copy.c_str(), &end, 0);
    if (errno == ERANGE || end == copy.c_str() || end != copy.c_str() + copy.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace sim
