/*
 * Tests FindIniValue and SetIniValue on INI text through tables of cases, each shown in test
 * output by its name. FindIniValue gives a key's value in a section, or nullopt. Its cases fix
 * matching in any case and around blanks, the first section and the first key winning, comment
 * lines, and a byte-order mark that counts only at the very start. SetIniValue's cases show that
 * only the key's line changes or one line is added. Each result must read back as "5" through
 * FindIniValue, so the two functions have to agree.
 */
#include "settings/IniText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vscope {
namespace {

// One text and the value expected for "AX" in its "Scales" section, with nullopt where the key is
// not found.
struct FindCase {
  const char* name;
  const char* text;
  std::optional<std::string> value;  // of "AX" in "Scales"
  // Test names in CTest show the case name, not the bytes of the struct.
  friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
};

class FindIniValueCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindIniValueCases, FindsAxInScales) {
  // Every case looks up the same section and key, so each table row differs only in its text.
  EXPECT_EQ(FindIniValue(GetParam().text, "Scales", "AX"), GetParam().value);
}

// In "FirstSectionCounts" a second [Scales] section is never searched, so its AX is not found.
// "AnyCaseAndBlanks" gives "0x3" trimmed but unparsed, since turning a value into a number is left
// to the caller.
INSTANTIATE_TEST_SUITE_P(
    Texts, FindIniValueCases,
    ::testing::Values(
        FindCase{"Crlf", "[Scales]\r\nAX=4\r\n", "4"},
        FindCase{"NoFinalLineEnd", "[Scales]\nAX=4", "4"},
        FindCase{"AnyCaseAndBlanks", "  [ sCaLeS ] \n  ax\t=  0x3 \n", "0x3"},
        FindCase{"EmptyValue", "[Scales]\nAX=\n", ""},
        FindCase{"ValueWithEquals", "[Scales]\nAX=a=b\n", "a=b"},
        FindCase{"KeyInOtherSection", "[Other]\nAX=4\n[Scales]\nAY=1\n", std::nullopt},
        FindCase{"KeyBeforeAnySection", "AX=4\n[Scales]\n", std::nullopt},
        FindCase{"CommentedOut", "[Scales]\n;AX=4\n#AX=5\n", std::nullopt},
        FindCase{"LongerKeyName", "[Scales]\nAXE=4\n", std::nullopt},
        FindCase{"NoEquals", "[Scales]\nAX\n", std::nullopt},
        FindCase{"FirstSectionCounts", "[Scales]\nAY=1\n[Scales]\nAX=2\n", std::nullopt},
        FindCase{"FirstKeyCounts", "[Scales]\nAX=1\nax=2\n", "1"},
        FindCase{"Empty", "", std::nullopt},
        // A byte-order mark from an editor is skipped, but only at the very start.
        FindCase{"ByteOrderMark", "\xEF\xBB\xBF[Scales]\r\nAX=4\r\n", "4"},
        FindCase{"MarkLaterIsText", "[Other]\n\xEF\xBB\xBF[Scales]\nAX=4\n", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// One text before and after setting the key in "Scales" to "5".
struct SetCase {
  const char* name;
  const char* before;
  const char* key;  // in "Scales", set to "5"
  const char* after;
  // Test names in CTest show the case name, not the bytes of the struct.
  friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
};

class SetIniValueCases : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetIniValueCases, EditsOnlyTheKeyLine) {
  const auto& c = GetParam();
  // The section name and the value are the same in every case; only the text and the key vary.
  const std::string after = SetIniValue(c.before, "Scales", c.key, "5");
  EXPECT_EQ(after, c.after);
  // The edited text must read back as "5", which ties SetIniValue's output to FindIniValue's
  // parsing.
  EXPECT_EQ(FindIniValue(after, "Scales", c.key), "5");
}

// A replaced line is always rewritten as key=value with CRLF. In "ReplaceAnyCase", " ax = 4 \n"
// becomes "AX=5\r\n", while the other lines keep their endings. A new key goes after the section's
// last key line and before its blank lines. A missing section is added at the end, and an
// unterminated last line first gets a CRLF.
INSTANTIATE_TEST_SUITE_P(
    Texts, SetIniValueCases,
    ::testing::Values(
        SetCase{"EmptyText", "", "AX", "[Scales]\r\nAX=5\r\n"},
        SetCase{"ReplaceInPlace", "[Other]\nx = 1\n[Scales]\r\nAX=4\r\nAY=2\r\n", "AX",
                "[Other]\nx = 1\n[Scales]\r\nAX=5\r\nAY=2\r\n"},
        SetCase{"ReplaceAnyCase", "[ scales ]\n ax = 4 \nay=1\n", "AX",
                "[ scales ]\nAX=5\r\nay=1\n"},
        SetCase{"ReplaceFirstOfTwo", "[Scales]\nAX=1\nAX=2\n", "AX", "[Scales]\nAX=5\r\nAX=2\n"},
        SetCase{"AddBeforeBlankAndNextSection", "[Scales]\r\nAX=1\r\n\r\n[Other]\r\nk=v\r\n", "AY",
                "[Scales]\r\nAX=1\r\nAY=5\r\n\r\n[Other]\r\nk=v\r\n"},
        SetCase{"AddToEmptySection", "[Scales]\n[Other]\n", "AX", "[Scales]\nAX=5\r\n[Other]\n"},
        SetCase{"AddAfterLastLineWithoutEnd", "[Scales]\nAX=1", "AY", "[Scales]\nAX=1\r\nAY=5\r\n"},
        SetCase{"CommentIsNoKey", "[Scales]\n;AX=9\n", "AX", "[Scales]\n;AX=9\nAX=5\r\n"},
        SetCase{"AppendSection", "; top\n[Other]\nAX=9\n", "AX",
                "; top\n[Other]\nAX=9\n[Scales]\r\nAX=5\r\n"},
        SetCase{"AppendSectionAfterLastLineWithoutEnd", "[Other]\nk=v", "AX",
                "[Other]\nk=v\r\n[Scales]\r\nAX=5\r\n"},
        SetCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[Scales]\r\nAX=4\r\n", "AX",
                "\xEF\xBB\xBF[Scales]\r\nAX=5\r\n"},
        SetCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", "AX", "\xEF\xBB\xBF[Scales]\r\nAX=5\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vscope
