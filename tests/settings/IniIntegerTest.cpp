/*
 * Tests ParseIniInteger against a table of texts and the optional int32 each must give. The
 * accepted forms are decimal, a leading sign, blanks around the number, and hex introduced by 0x,
 * 0X or $. Everything else must give nullopt: empty or blank text, letters, inner blanks,
 * fractions, a bare prefix, hex without a prefix, a doubled sign, a sign after the prefix, and any
 * value outside int32.
 */
#include "settings/IniInteger.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vscope {
namespace {

struct IntegerCase {
  const char* name;
  const char* text;
  // nullopt means the text must be rejected.
  std::optional<int32_t> value;
  // Test names in CTest show the case name, not the bytes of the struct.
  friend void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }
};

class ParseIniIntegerCases : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerCases, Reads) {
  EXPECT_EQ(ParseIniInteger(GetParam().text), GetParam().value);
}

// Both int32 limits parse exactly, in decimal and in hex, including -0x80000000, whose magnitude
// is one more than INT32_MAX. One step past either limit gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIniIntegerCases,
    ::testing::Values(
        IntegerCase{"Decimal", "4", 4}, IntegerCase{"LeadingZeros", "007", 7},
        IntegerCase{"Negative", "-12", -12}, IntegerCase{"Plus", "+5", 5},
        IntegerCase{"Blanks", " \t12 ", 12}, IntegerCase{"HexPrefix0x", "0x3", 3},
        IntegerCase{"HexUpperX", "0X1f", 31}, IntegerCase{"HexDollar", "$1F", 31},
        IntegerCase{"NegativeHex", "-$10", -16}, IntegerCase{"Max", "2147483647", INT32_MAX},
        IntegerCase{"Min", "-2147483648", INT32_MIN},
        IntegerCase{"HexMax", "0x7FFFFFFF", INT32_MAX},
        IntegerCase{"HexMin", "-0x80000000", INT32_MIN}, IntegerCase{"Empty", "", std::nullopt},
        IntegerCase{"OnlyBlanks", "  ", std::nullopt}, IntegerCase{"Letters", "abc", std::nullopt},
        IntegerCase{"TrailingLetters", "12abc", std::nullopt},
        IntegerCase{"InnerBlank", "1 2", std::nullopt},
        IntegerCase{"Fraction", "1.5", std::nullopt},
        IntegerCase{"BarePrefix0x", "0x", std::nullopt},
        IntegerCase{"BareDollar", "$", std::nullopt},
        IntegerCase{"HexWithoutPrefix", "1F", std::nullopt},
        IntegerCase{"TwoSigns", "--1", std::nullopt},
        IntegerCase{"SignAfterPrefix", "0x-1", std::nullopt},
        IntegerCase{"Overflow", "2147483648", std::nullopt},
        IntegerCase{"Underflow", "-2147483649", std::nullopt},
        IntegerCase{"HexOverflow", "0x80000000", std::nullopt},
        IntegerCase{"HugeOverflow", "99999999999999999999999", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vscope
