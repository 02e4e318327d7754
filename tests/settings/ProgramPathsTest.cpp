#include "settings/ProgramPaths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vscope {
namespace {

struct PathCase {
  const char* name;
  const char* program;
  const char* ini;
  // Test names in CTest show the case name, not the bytes of the struct.
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class IniPathRule : public ::testing::TestWithParam<PathCase> {};

TEST_P(IniPathRule, ReplacesTheLastExtensionOfTheFileName) {
  EXPECT_EQ(IniPath(GetParam().program), GetParam().ini);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IniPathRule,
    ::testing::Values(PathCase{"Plain", "/usr/bin/vantor-scope", "/usr/bin/vantor-scope.INI"},
                      PathCase{"DotInDirectory", "build.d/vantor-scope",
                               "build.d/vantor-scope.INI"},
                      PathCase{"Extension", "/opt/s/vantor-scope.bin", "/opt/s/vantor-scope.INI"},
                      PathCase{"LastDotOnly", "/a/b.c/scope.tar.gz", "/a/b.c/scope.tar.INI"},
                      PathCase{"OtherBaseName", "/a/copy-of-scope", "/a/copy-of-scope.INI"},
                      PathCase{"BareName", "vantor-scope", "vantor-scope.INI"},
                      PathCase{"TrailingDot", "/a/scope.", "/a/scope.INI"},
                      // Only '/' separates directories here; a backslash is part of a name.
                      PathCase{"BackslashIsNoDelimiter", "/a/x.y\\scope", "/a/x.INI"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HelpFilePath, UsesTheSameRuleWithLowerCaseChm) {
  EXPECT_EQ(HelpFilePath("/a/b.c/vantor-scope"), "/a/b.c/vantor-scope.chm");
  EXPECT_EQ(HelpFilePath("/a/vantor-scope.exe"), "/a/vantor-scope.chm");
}

TEST(RunningProgramPath, NamesThisTestProgram) {
  const std::string path = RunningProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(path.ends_with("/vscope_tests_settings")) << path;
}

}  // namespace
}  // namespace vscope
