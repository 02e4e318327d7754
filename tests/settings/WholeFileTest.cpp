/*
 * Checks the whole-file reader and writer on real files in a private temporary folder. Reading
 * must tell an absent file from one that cannot be read, return the bytes unchanged, and refuse a
 * file over the byte limit by its size alone. Replacing through a symbolic link must keep the link
 * and the target's mode, and leave no other file behind.
 */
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

// One mebibyte, 1048576 bytes; a file of exactly this size is still read whole.
constexpr std::size_t kLimit = 1 << 20;

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir dir;
  const std::string file = dir.path() + "/a.INI";
  EXPECT_EQ(ReadWholeFile(file, kLimit).outcome, ReadOutcome::Missing);
  EXPECT_EQ(ReadWholeFile(dir.path() + "/none/a.INI", kLimit).outcome, ReadOutcome::Missing);
  // The folder itself exists but is no file to read, so it counts as a failure rather than as
  // missing.
  EXPECT_EQ(ReadWholeFile(dir.path(), kLimit).outcome, ReadOutcome::Failed);

  // The length 5 keeps the embedded zero byte, so the read must return every byte unchanged,
  // carriage return included.
  WriteBytes(file, std::string("a\0b\r\n", 5));
  const auto contents = ReadWholeFile(file, kLimit);
  EXPECT_EQ(contents.outcome, ReadOutcome::Read);
  EXPECT_EQ(contents.bytes, std::string("a\0b\r\n", 5));
}

TEST(ReadWholeFile, KeepsNothingOfAFileOverTheLimit) {
  TempDir dir;
  const std::string file = dir.path() + "/a.INI";
  WriteBytes(file, std::string(kLimit, 'x'));
  EXPECT_EQ(ReadWholeFile(file, kLimit).bytes.size(), kLimit);
  std::filesystem::resize_file(file, kLimit + 1);
  // One byte over the limit is enough to refuse the file.
  EXPECT_EQ(ReadWholeFile(file, kLimit).outcome, ReadOutcome::TooLarge);
  // A huge sparse file costs no time or memory: it is refused by its size alone.
  std::filesystem::resize_file(file, std::uintmax_t{1} << 40);
  const auto huge = ReadWholeFile(file, kLimit);
  EXPECT_EQ(huge.outcome, ReadOutcome::TooLarge);
  // A capacity under the limit shows that no buffer of the file's size was ever reserved.
  EXPECT_EQ(huge.bytes.capacity() < kLimit, true);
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
  // Only the target and the link remain, so no temporary file was left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace vscope
