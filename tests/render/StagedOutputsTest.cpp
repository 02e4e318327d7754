/*
 * Tests staged output. Stage writes the bytes into a new file beside the target and leaves the
 * target alone. Commit then moves each staged file onto its name, replacing any old file. A
 * StagedOutputs destroyed without Commit removes what it staged and leaves old files as they were.
 * Writing through a symbolic link replaces the file the link points at, not the link. Stage and
 * Commit return an error text on failure and nothing on success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "render/StagedOutputs.h"
#include "support/TestWav.h"

namespace vscope {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Views the text as characters without copying it; every argument here is a string literal.
std::span<const char> Bytes(std::string_view text) {
  return {text.data(), text.size()};
}

// Reads in binary mode so the content comes back byte for byte.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Sorted so that comparisons do not depend on the order the directory is listed in.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class StagedOutputsTest : public ::testing::Test {
 protected:
  fs::path Path(const char* name) const { return dir.path() / name; }
  TempDir dir;
};

TEST_F(StagedOutputsTest, CommitGivesEveryFileItsNameAndReplacesOldOnes) {
  { std::ofstream(Path("b.json")) << "old"; }
  StagedOutputs outputs;
  ASSERT_FALSE(outputs.Stage(Path("a.png"), Bytes("picture")));
  ASSERT_FALSE(outputs.Stage(Path("b.json"), Bytes("{}")));
  // The old b.json plus two staged files under other names: neither target has been written yet.
  EXPECT_EQ(Names(dir.path()).size(), 3u);  // two staged beside the old file
  EXPECT_EQ(Read(Path("b.json")), "old");
  ASSERT_FALSE(outputs.Commit());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.png", "b.json"}));
  EXPECT_EQ(Read(Path("a.png")), "picture");
  EXPECT_EQ(Read(Path("b.json")), "{}");
}

TEST_F(StagedOutputsTest, AFailureLeavesNothingNewAndOldFilesAsTheyWere) {
  { std::ofstream(Path("a.png")) << "old"; }
  fs::create_directory(Path("folder"));
  {
    StagedOutputs outputs;
    ASSERT_FALSE(outputs.Stage(Path("a.png"), Bytes("new picture")));
    // Staging into a folder that does not exist fails, naming the path and the system's reason.
    const auto missing = outputs.Stage(Path("missing/b.json"), Bytes("{}"));
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("cannot write " + Path("missing/b.json").string() + ": No such file"),
              std::string::npos)
        << *missing;
    const auto folder = outputs.Stage(Path("folder"), Bytes("{}"));
    ASSERT_TRUE(folder);
    EXPECT_NE(folder->find("not a regular file"), std::string::npos) << *folder;
  }  // gone without a commit
  // Destruction removed the one staged file, and the failed stages left nothing behind.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.png", "folder"}));
  EXPECT_EQ(Read(Path("a.png")), "old");
  EXPECT_TRUE(fs::is_empty(Path("folder")));
}

TEST_F(StagedOutputsTest, ALinkKeepsPointingAtTheWrittenFile) {
  fs::create_directory(Path("real"));
  { std::ofstream(Path("real/picture.png")) << "old"; }
  // link.png points at real/picture.png, which holds "old".
  fs::create_symlink(Path("real/picture.png"), Path("link.png"));
  StagedOutputs outputs;
  ASSERT_FALSE(outputs.Stage(Path("link.png"), Bytes("new")));
  ASSERT_FALSE(outputs.Commit());
  EXPECT_TRUE(fs::is_symlink(Path("link.png")));
  EXPECT_EQ(Read(Path("real/picture.png")), "new");
  // The link's target folder holds only the written file, with no staging file left over.
  EXPECT_EQ(Names(Path("real")), (std::vector<std::string>{"picture.png"}));
}

}  // namespace
}  // namespace vscope
