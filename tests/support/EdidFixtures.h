// The real headset EDIDs in tests/fixtures/edid, as bytes and as the hex text a configuration takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrdtest {

// Bytes of tests/fixtures/edid/<name>.hex (comment lines skipped).
std::vector<uint8_t> loadEdidFixture(const std::string& name);
std::string toHex(const std::vector<uint8_t>& bytes);

}  // namespace vrdtest
