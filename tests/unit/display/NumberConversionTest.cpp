// Numeric words convert like strtoul with base 0, always into 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "display/NumberConversion.h"

namespace {

// Runs a table of words through the narrow and the wide overload of convertUnsigned32 and expects
// the same 32-bit number from both. Each ConversionCase becomes one test through the parameterised
// fixture, and a separate test covers the null pointer.
struct ConversionCase {
    const char* text;
    uint32_t expected;
};

// Test listings show the case by its name.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.text;
}

class NumberConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(NumberConversion, NarrowAndWideAgree) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(convertUnsigned32(c.text), c.expected) << '"' << c.text << '"';
    const std::string narrow(c.text);
    // Widening char by char is enough here, because the words are plain ASCII.
    const std::wstring wide(narrow.begin(), narrow.end());
    EXPECT_EQ(convertUnsigned32(wide.c_str()), c.expected) << '"' << c.text << '"';
}

// "09" is octal and stops at the 9, giving 0. A minus wraps modulo 2^32, so -4294967295 gives 1,
// but a magnitude above 0xFFFFFFFF saturates first and its sign is ignored.
INSTANTIATE_TEST_SUITE_P(
    Words, NumberConversion,
    testing::Values(ConversionCase{"0", 0}, ConversionCase{"42", 42}, ConversionCase{"0x1", 1},
                    ConversionCase{"0XaC10", 0xAC10}, ConversionCase{"010", 8}, ConversionCase{"09", 0},
                    ConversionCase{"abc", 0}, ConversionCase{"", 0}, ConversionCase{"0x", 0},
                    ConversionCase{"0xg", 0}, ConversionCase{"12abc", 12}, ConversionCase{"  \t7", 7},
                    ConversionCase{"+7", 7}, ConversionCase{"-1", 0xFFFFFFFFu},
                    ConversionCase{"-2", 0xFFFFFFFEu}, ConversionCase{"-0x10", 0xFFFFFFF0u},
                    ConversionCase{"- 1", 0}, ConversionCase{"4294967295", 0xFFFFFFFFu},
                    ConversionCase{"4294967296", 0xFFFFFFFFu}, ConversionCase{"0x100000000", 0xFFFFFFFFu},
                    ConversionCase{"-4294967296", 0xFFFFFFFFu}, ConversionCase{"-4294967295", 1},
                    ConversionCase{"99999999999999999999999999", 0xFFFFFFFFu},
                    ConversionCase{"037777777777", 0xFFFFFFFFu},
                    ConversionCase{"040000000000", 0xFFFFFFFFu}));

TEST(NumberConversion, NullIsZero) {
    // The cast picks the narrow overload; a bare nullptr would fit both.
    EXPECT_EQ(convertUnsigned32(static_cast<const char*>(nullptr)), 0u);
}

}  // namespace
