#include "settings/ProgramPaths.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"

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
  EXPECT_EQ(HelpPagesIndexPath("/a/b.c/scope.bin"), "/a/b.c/scope-help/index.html");
}

// A build folder has the help beside the program; an installed tree has it in share/vantor-scope
// beside the program's bin folder, and a build's help wins over an installed one.
TEST(HelpBasePath, BesideTheProgramElseInTheInstalledTreesDataFolder) {
  const testing::TempDir dir;
  const std::string bin = dir.path() + "/bin";
  const std::string data = dir.path() + "/share/vantor-scope";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(data + "/scope-help");
  const std::string program = bin + "/scope.bin";
  const std::string installed = data + "/scope.bin";

  EXPECT_EQ(HelpBasePath(program), installed) << "the pages alone are found";
  testing::WriteBytes(data + "/scope.chm", "ITSF");
  EXPECT_EQ(HelpFilePath(HelpBasePath(program)), data + "/scope.chm");
  EXPECT_EQ(HelpPagesIndexPath(HelpBasePath(program)), data + "/scope-help/index.html");

  testing::WriteBytes(bin + "/scope.chm", "ITSF");
  EXPECT_EQ(HelpBasePath(program), program) << "the help beside the program comes first";

  std::filesystem::remove_all(dir.path() + "/share");
  std::filesystem::remove(bin + "/scope.chm");
  EXPECT_EQ(HelpBasePath(program), program) << "with no help anywhere, the path beside it";
}

TEST(RunningProgramPath, NamesThisTestProgram) {
  const std::string path = RunningProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(path.ends_with("/vscope_tests_settings")) << path;
}

// This test program, copied into a folder of its own, runs this test again as a child that
// reports the path it sees; with kReplaceVariable set to 1 it first replaces its own file, as an
// update of the program does while it runs.
constexpr const char* kReportVariable = "VSCOPE_TEST_PROGRAM_PATH_REPORT";
constexpr const char* kReplaceVariable = "VSCOPE_TEST_PROGRAM_PATH_REPLACE";

TEST(RunningProgramPath, KeepsItsBytesAndDropsTheMarkOfAReplacedFile) {
  const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  if (const char* report = std::getenv(kReportVariable)) {
    if (std::string(std::getenv(kReplaceVariable)) == "1") {
      const std::string self = RunningProgramPath();
      testing::WriteBytes(self + ".new", "an update");
      ASSERT_EQ(std::rename((self + ".new").c_str(), self.c_str()), 0);
    }
    testing::WriteBytes(report, RunningProgramPath());
    return;
  }

  struct Case {
    const char* name;  // of the program file
    bool replace;
  };
  // Folder names need not be valid text: the path's bytes must come back unchanged.
  for (const Case& c : {Case{"vantor-scope", true}, Case{"vantor-scope (deleted)", false},
                        Case{"vantor-scope (deleted)", true}}) {
    SCOPED_TRACE(std::string(c.name) + (c.replace ? ", replaced" : ""));
    testing::TempDir dir;
    const std::string folder = dir.path() + "/caf\xE9 \xFF";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string program = folder + "/" + c.name;
    std::filesystem::copy_file(RunningProgramPath(), program);
    const std::string report = dir.path() + "/report";

    std::string filter = "--gtest_filter=RunningProgramPath." + testName;
    std::vector<std::string> variables = {
        std::string(kReportVariable) + "=" + report,
        std::string(kReplaceVariable) + "=" + (c.replace ? "1" : "0")};
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      environment.push_back(*entry);
    }
    for (std::string& variable : variables) {
      environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    std::string program0 = program;
    char* arguments[] = {program0.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(
        ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(testing::ReadBytes(report), program);
    EXPECT_EQ(testing::ReadBytes(program) == "an update", c.replace);
  }
}

}  // namespace
}  // namespace vscope
