// Where the scales are kept: beside a program in a folder of the user's, in the user's
// configuration folder for a program in a system folder, by the same rule for reading and
// writing.
#include "settings/IniLocation.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "settings/ScalePersistence.h"

namespace vscope {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// One row of the table: the program path, then the XDG_CONFIG_HOME and HOME values passed straight
// to ScalesIniLocation, the INI path expected back, and whether a configuration folder should be
// named for making.
struct LocationCase {
  const char* name;
  std::string program;
  const char* xdgConfigHome;  // null: unset
  const char* home;
  std::string ini;
  bool makesFolder;
};

// A program in one of the user's own folders keeps its INI beside it and names no folder to make.
// A program under /usr, /usr/local or /opt gets "<config home>/vantor-scope/" plus its own base
// name with ".INI", and that folder is named for making.
TEST(IniLocation, BesideAUsersProgramInTheConfigurationFolderForASystemOne) {
  const TempDir dir;
  const std::string build = dir.path() + "/build";
  const std::string prefix = dir.path() + "/home/.local/bin";
  // A folder named like a system tree, but in the user's own tree.
  const std::string lookalike = dir.path() + "/usr/bin";
  // The lookalike case shows that the choice rests on the folder on disk, not on its name, so all
  // three folders must exist.
  for (const auto& folder : {build, prefix, lookalike}) {
    std::filesystem::create_directories(folder);
  }
  // "XdgEmptyIsUnset" treats an empty value like null, and HOME "/home/u/" still gives a single
  // slash before ".config". In "OptKeepsTheProgramsName", "/cfg/" and "scope.bin" give
  // "/cfg/vantor-scope/scope.INI": the folder is fixed, while the file takes the program's base
  // name with its last extension replaced.
  const LocationCase cases[] = {
      {"BuildFolder", build + "/vantor-scope", "/cfg", "/home/u", build + "/vantor-scope.INI",
       false},
      {"HomePrefix", prefix + "/vantor-scope", nullptr, "/home/u", prefix + "/vantor-scope.INI",
       false},
      {"SystemLookalikeAtHome", lookalike + "/vantor-scope", "/cfg", "/home/u",
       lookalike + "/vantor-scope.INI", false},
      {"UsrWithXdgSet", "/usr/bin/vantor-scope", "/cfg", "/home/u",
       "/cfg/vantor-scope/vantor-scope.INI", true},
      {"UsrWithXdgUnset", "/usr/bin/vantor-scope", nullptr, "/home/u",
       "/home/u/.config/vantor-scope/vantor-scope.INI", true},
      {"XdgEmptyIsUnset", "/usr/bin/vantor-scope", "", "/home/u/",
       "/home/u/.config/vantor-scope/vantor-scope.INI", true},
      {"XdgRelativeIsIgnored", "/usr/local/bin/vantor-scope", "cfg", "/home/u",
       "/home/u/.config/vantor-scope/vantor-scope.INI", true},
      {"OptKeepsTheProgramsName", "/opt/scope/bin/scope.bin", "/cfg/", "/home/u",
       "/cfg/vantor-scope/scope.INI", true},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IniLocation location = ScalesIniLocation(c.program, c.xdgConfigHome, c.home);
    EXPECT_EQ(location.path, c.ini);
    // folderToMake is empty exactly when no folder is expected to be made.
    EXPECT_EQ(location.folderToMake.empty(), !c.makesFolder);
  }
}

// With both values null, or with a relative HOME, the home comes from the user's account and the
// result is absolute and ends in "/.config". An absolute XDG value is returned unchanged.
TEST(IniLocation, HomeFromTheAccountWhereTheVariableIsNoAbsolutePath) {
  const std::string fromAccount = UserConfigHome(nullptr, nullptr);
  ASSERT_FALSE(fromAccount.empty());
  EXPECT_TRUE(fromAccount.starts_with('/') && fromAccount.ends_with("/.config")) << fromAccount;
  EXPECT_EQ(UserConfigHome(nullptr, "relative/home"), fromAccount);
  EXPECT_EQ(UserConfigHome("/x/y", "/home/u"), "/x/y");
}

// Asked in a child process as `uid`, since root may make files in any folder by its mode.
bool IsSystemFolderFor(uid_t uid, const std::string& folder) {
  // The identity change happens in a child, so the test process keeps its own user and groups.
  const pid_t child = ::fork();
  if (child == 0) {
    // Supplementary groups and group ids are dropped before the user id, because once the user id
    // is no longer root the group ids can no longer be changed. Exit code 3 marks a failed setup
    // and stays apart from the answers 0 and 1.
    if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
                               ::setresuid(uid, uid, uid) != 0)) {
      ::_exit(3);
    }
    ::_exit(IsSystemProgramFolder(folder) ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  // A status above 1, or a child that did not exit normally, means the child never got to ask.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the child could not be set up";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(IniLocation, AFolderTheUserMayNotWriteByItsPermissionsIsASystemFolder) {
  const TempDir dir;
  const std::string folder = dir.path() + "/installed";
  std::filesystem::create_directory(folder);
  ::chmod(dir.path().c_str(), 0755);
  const bool root = ::geteuid() == 0;
  // As root the folder is root's and the user another one; otherwise the user's own folder is
  // closed to them by its mode.
  const uid_t user = root ? 65534 : ::geteuid();
  // As root, asked as root itself, or otherwise as the owner of a writable folder, the folder
  // counts as the user's own.
  EXPECT_FALSE(IsSystemFolderFor(root ? 0 : user, folder));
  // As root the folder stays 0755 and owned by root, so the other user cannot write to it.
  // Otherwise mode 0555 takes away the owner's write permission.
  ASSERT_EQ(::chmod(folder.c_str(), root ? 0755 : 0555), 0);
  EXPECT_TRUE(IsSystemFolderFor(user, folder));
  ::chmod(folder.c_str(), 0755);
}

// Sets an environment variable for one test.
class ScopedVariable {
 public:
  // The old value, if any, is kept so that the destructor can put it back. setenv overwrites any
  // value that is already set.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Copying is deleted because two copies would each restore or unset the same variable.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Not owned: the name must outlive this object, which the string literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

// A minimal control that starts at 1 and stores any position without clamping.
class Slider : public SliderControl {
 public:
  int32_t Position() const override { return position; }
  void SetPosition(int32_t value) override { position = value; }
  int32_t position = 1;
};

// The configuration folder does not exist beforehand. Saving for a /usr/bin program must create
// it, and loading for the same path must read the same file back.
TEST(IniLocation, ASystemProgramSavesIntoANewConfigurationFolderAndLoadsFromIt) {
  const TempDir dir;
  const std::string config = dir.path() + "/config";
  const ScopedVariable xdg("XDG_CONFIG_HOME", config);
  Slider ax, ay, fx, fy;
  ax.position = 4;
  fy.position = 7;
  ASSERT_EQ(SaveScales(ScaleSliders{ax, ay, fx, fy}, "/usr/bin/vantor-scope"), std::nullopt);
  EXPECT_EQ(ReadBytes(config + "/vantor-scope/vantor-scope.INI"),
            "[Scales]\r\nAX=4\r\nAY=1\r\nFX=1\r\nFY=7\r\n");
  struct stat info {};
  ASSERT_EQ(::stat((config + "/vantor-scope").c_str(), &info), 0);
  // Only the owner may enter or list the new folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  Slider ax2, ay2, fx2, fy2;
  LoadScales(ScaleSliders{ax2, ay2, fx2, fy2}, "/usr/bin/vantor-scope");
  EXPECT_EQ(ax2.position, 4);
  EXPECT_EQ(fy2.position, 7);
}

// XDG_CONFIG_HOME names a regular file, so no folder can be made under it. The error still names
// the INI path that would have been written.
TEST(IniLocation, AConfigurationFolderThatCannotBeMadeNamesTheFileInTheError) {
  const TempDir dir;
  const std::string blocked = dir.path() + "/a-file";
  testing::WriteBytes(blocked, "");
  const ScopedVariable xdg("XDG_CONFIG_HOME", blocked);
  Slider ax, ay, fx, fy;
  const auto error = SaveScales(ScaleSliders{ax, ay, fx, fy}, "/usr/bin/vantor-scope");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, "Unable to write to " + blocked + "/vantor-scope/vantor-scope.INI");
}

}  // namespace
}  // namespace vscope
