#include "settings/WholeFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"

namespace vscope {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir dir;
  const std::string file = dir.path() + "/a.INI";
  EXPECT_EQ(ReadWholeFile(file).outcome, ReadOutcome::Missing);
  EXPECT_EQ(ReadWholeFile(dir.path() + "/none/a.INI").outcome, ReadOutcome::Missing);
  EXPECT_EQ(ReadWholeFile(dir.path()).outcome, ReadOutcome::Failed);

  WriteBytes(file, std::string("a\0b\r\n", 5));
  const auto contents = ReadWholeFile(file);
  EXPECT_EQ(contents.outcome, ReadOutcome::Read);
  EXPECT_EQ(contents.bytes, std::string("a\0b\r\n", 5));
}

TEST(ReplaceWholeFile, KeepsPermissionsAndWritesThroughSymbolicLinks) {
  TempDir dir;
  const std::string target = dir.path() + "/target.INI";
  const std::string link = dir.path() + "/link.INI";
  WriteBytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, link);

  ASSERT_TRUE(ReplaceWholeFile(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace vscope
