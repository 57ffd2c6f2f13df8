/*
 * Reads EDID fixtures from text files of hex words into bytes, and turns bytes into one unbroken
 * hex string.
 */
#include "support/EdidFixtures.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "support/TestSupport.h"

namespace vrdtest {

std::vector<uint8_t> loadEdidFixture(const std::string& name) {
    std::vector<uint8_t> bytes;
    for (const std::string& line : readLines(std::string(VRD_FIXTURES_DIR) + "/edid/" + name + ".hex")) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    // readLines gives no lines for a file that does not exist, so a missing fixture is noticed
    // here, as is one with only comments.
    if (bytes.empty())
        throw std::runtime_error("no EDID fixture " + name);
    return bytes;
}

std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes) {
        // High half first: 0x5A becomes 5a.
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 15]);
    }
    return hex;
}

}  // namespace vrdtest
