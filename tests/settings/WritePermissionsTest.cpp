// Whether and how the INI file is written is decided by permissions, as for a program that
// opens the file for writing: the file's own write permission decides whether it may change,
// the folder's only whether the safe rename route can be taken. The cases are made real: as
// root, who passes every mode bit, the writer is the unprivileged user "nobody" in a child
// process, and root's own refusals come from the immutable attribute. A full disk is a real small
// file system, mounted for the case and filled up.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "SmallFileSystem.h"
#include "TempDir.h"
#include "settings/WholeFile.h"

namespace vscope {
namespace {

using testing::FileSystemKind;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

bool IsRoot() {
  return ::geteuid() == 0;
}

// Sets or clears the immutable attribute, which refuses writes even to root.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

enum class Writer { Nobody, Root };

constexpr const char* kNew = "[Scales]\r\nAX=5\r\n";

struct Scene {
  std::string folder;        // holds the INI path
  std::string ini;           // the path written to
  std::string file;          // where the bytes end up (the link target for a link)
  std::string bytes = kNew;  // what the writer writes
  std::vector<std::string> immutable;
  std::vector<std::string> mounts;
  std::optional<rlim_t> fileSizeLimit;
  std::function<void(const Scene&)> verify;  // further checks where written
};

struct PermissionCase {
  const char* name;
  Writer writer;
  std::function<void(Scene&)> arrange;
  bool written;
  // Checked only where written: the file keeps its inode, its mode and owner after.
  bool inPlace = false;
  mode_t mode = 0;
  uid_t owner = 0;
  friend void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }
};

// The writer's own: as root that is nobody, otherwise the test's user.
void OwnByWriter(const std::string& path) {
  if (IsRoot()) {
    ASSERT_EQ(::lchown(path.c_str(), kNobody, kNoGroup), 0) << path;
  }
}

void MakeFile(const std::string& path, mode_t mode) {
  WriteBytes(path, "[Scales]\r\nAX=4\r\n");
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  OwnByWriter(path);
}

// A settings file whose last line must survive any failed save, just short of a block of 4096
// bytes, and the save that adds a key to it and so needs one more block on the disk.
constexpr std::size_t kPreciousSize = 4094;
std::string PreciousFile(bool withAY) {
  std::string text =
      withAY ? "[Scales]\r\nAX=4\r\nAY=1\r\n[Notes]\r\n" : "[Scales]\r\nAX=4\r\n[Notes]\r\n";
  const std::string last = "last=precious\r\n";
  const std::size_t size = kPreciousSize + (withAY ? 6 : 0);
  text += ";" + std::string(size - text.size() - last.size() - 3, '-') + "\r\n";
  return text + last;
}

// The case's folder on a small file system of its own, holding the precious file, where the
// save wants to add a key.
void MountWithPreciousFile(Scene& s, FileSystemKind kind) {
  if (!IsRoot()) {
    GTEST_SKIP() << "needs root to mount a small file system";
  }
  if (!testing::MountSmallFileSystem(kind, s.folder, s.folder + ".img", 256)) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  s.mounts.push_back(s.folder);
  OwnByWriter(s.folder);
  WriteBytes(s.ini, PreciousFile(false));
  ASSERT_EQ(ReadBytes(s.ini).size(), kPreciousSize);
  ASSERT_EQ(::chmod(s.ini.c_str(), 0644), 0);
  OwnByWriter(s.ini);
  s.bytes = PreciousFile(true);
}

// A POSIX access control list as the kernel keeps it in a file's system.posix_acl_access (or a
// folder's system.posix_acl_default) attribute: version 2, then entries of tag, permissions, id.
struct AclEntry {
  uint16_t tag;  // 0x01 owner, 0x02 named user, 0x04 group, 0x10 mask, 0x20 others
  uint16_t permissions;
  uint32_t id = 0xffffffff;  // only a named user has one
};
std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string acl;
  auto add = [&acl](const auto& v) { acl.append(reinterpret_cast<const char*>(&v), sizeof v); };
  add(uint32_t{2});
  for (const auto& e : entries) {
    add(e.tag);
    add(e.permissions);
    add(e.id);
  }
  return acl;
}

// Gives one more user read access.
std::string AclGivingReadTo(uid_t user) {
  return AclBytes({{0x01, 6}, {0x02, 4, user}, {0x04, 4}, {0x10, 4}, {0x20, 0}});
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const auto size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// Runs the write in a child process as `writer`; true when it reported success.
bool WriteAs(Writer writer, const Scene& scene, std::string_view bytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (writer == Writer::Nobody && IsRoot()) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0) {
        ::_exit(3);
      }
    }
    if (scene.fileSizeLimit) {
      // The signal that a write beyond the limit sends is left as it is by default, ending the
      // process: the writer itself must see that write fail and clean up.
      const rlimit limit{*scene.fileSizeLimit, *scene.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(3);
      }
    }
    ::_exit(ReplaceWholeFile(scene.ini, bytes) ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the writer could not be set up";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class WritePermissions : public ::testing::TestWithParam<PermissionCase> {
 protected:
  void TearDown() override {
    for (const auto& path : scene_.immutable) {
      SetImmutable(path, false);
    }
    for (const auto& folder : scene_.mounts) {
      testing::UnmountSmallFileSystem(folder);
    }
    // So that the test's folder can be removed by a user without root's rights too.
    if (!scene_.folder.empty()) {
      ::chmod(scene_.folder.c_str(), 0755);
    }
  }
  TempDir dir_;
  Scene scene_;
};

TEST_P(WritePermissions, DecideWhetherAndHowTheFileIsWritten) {
  const auto& c = GetParam();
  if (!IsRoot() && (c.writer == Writer::Root || c.owner == 0)) {
    GTEST_SKIP() << "needs root: the case sets the immutable attribute or another owner";
  }
  // Others may pass through the test's folder to the one the case is set in.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  scene_.folder = dir_.path() + "/folder";
  ASSERT_TRUE(std::filesystem::create_directory(scene_.folder));
  OwnByWriter(scene_.folder);
  scene_.ini = scene_.folder + "/vantor-scope.INI";
  scene_.file = scene_.ini;
  c.arrange(scene_);
  if (HasFatalFailure() || IsSkipped()) {
    return;
  }
  for (const auto& path : scene_.immutable) {
    if (!SetImmutable(path, true)) {
      GTEST_SKIP() << "this file system does not keep the immutable attribute";
    }
  }
  const std::string contentsBefore = ReadBytes(scene_.file);
  struct stat before {};
  const bool existed = ::stat(scene_.file.c_str(), &before) == 0;

  const std::string bytes = scene_.fileSizeLimit ? std::string(65536, ';') : scene_.bytes;
  EXPECT_EQ(WriteAs(c.writer, scene_, bytes), c.written);

  struct stat after {};
  if (!c.written) {
    // Left exactly as it was, or still absent.
    EXPECT_EQ(::stat(scene_.file.c_str(), &after) == 0, existed);
    EXPECT_EQ(ReadBytes(scene_.file), contentsBefore);
  } else {
    EXPECT_EQ(ReadBytes(scene_.file), bytes);
    ASSERT_EQ(::stat(scene_.file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, c.owner);
    if (existed) {
      EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    }
    if (scene_.verify) {
      scene_.verify(scene_);
    }
  }
  if (scene_.ini != scene_.file) {
    EXPECT_TRUE(std::filesystem::is_symlink(scene_.ini));
  }
  // Never a temporary file left behind.
  for (const auto& entry : std::filesystem::directory_iterator(scene_.folder)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

const uid_t kWriterUid = IsRoot() ? kNobody : ::geteuid();
// A file created anew gets what the umask leaves of 0666.
const mode_t kNewFileMode = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, WritePermissions,
    ::testing::Values(
        PermissionCase{"ReadOnlyFileInWritableFolderStaysAsItWas", Writer::Nobody,
                       [](Scene& s) { MakeFile(s.ini, 0444); }, false},
        PermissionCase{"WritableFileInReadOnlyFolderIsWrittenInPlace", Writer::Nobody,
                       [](Scene& s) {
                         MakeFile(s.ini, 0644);
                         ASSERT_EQ(::chmod(s.folder.c_str(), 0555), 0);
                       },
                       true, true, 0644, kWriterUid},
        PermissionCase{"RenameRouteKeepsTheMode", Writer::Nobody,
                       [](Scene& s) { MakeFile(s.ini, 0640); }, true, false, 0640, kWriterUid},
        PermissionCase{"FileOfAnotherOwnerKeepsItsOwnerByBeingWrittenInPlace", Writer::Nobody,
                       [](Scene& s) {
                         MakeFile(s.ini, 0664);
                         ASSERT_EQ(::chown(s.ini.c_str(), 0, kNoGroup), 0);
                       },
                       true, true, 0664, 0},
        PermissionCase{"LinkIsWrittenThroughAndStaysALink", Writer::Nobody,
                       [](Scene& s) {
                         std::filesystem::create_directory(s.folder + "/real");
                         OwnByWriter(s.folder + "/real");
                         s.file = s.folder + "/real/target.INI";
                         MakeFile(s.file, 0600);
                         std::filesystem::create_symlink("real/target.INI", s.ini);
                         OwnByWriter(s.ini);
                       },
                       true, false, 0600, kWriterUid},
        PermissionCase{"LinkToNoFileYetCreatesItsTarget", Writer::Nobody,
                       [](Scene& s) {
                         s.file = s.folder + "/target.INI";
                         std::filesystem::create_symlink(s.file, s.ini);
                         OwnByWriter(s.ini);
                       },
                       true, false, kNewFileMode, kWriterUid},
        PermissionCase{"NoFileInReadOnlyFolderIsNotCreated", Writer::Nobody,
                       [](Scene& s) { ASSERT_EQ(::chmod(s.folder.c_str(), 0555), 0); }, false},
        PermissionCase{"FailedWriteLeavesTheOldFileWhole", Writer::Nobody,
                       [](Scene& s) {
                         MakeFile(s.ini, 0644);
                         s.fileSizeLimit = 4096;
                       },
                       false},
        PermissionCase{"FullDiskLeavesTheOldBytesWholeInPlace", Writer::Nobody,
                       [](Scene& s) {
                         MountWithPreciousFile(s, FileSystemKind::Tmpfs);
                         ASSERT_EQ(::chmod(s.folder.c_str(), 0555), 0);
                         testing::FillUp(s.folder);
                       },
                       false},
        PermissionCase{"FullDiskLeavesTheOldBytesWholeWhereNoRoomCanBeReserved", Writer::Nobody,
                       [](Scene& s) {
                         MountWithPreciousFile(s, FileSystemKind::Ext2);
                         ASSERT_EQ(::chmod(s.folder.c_str(), 0555), 0);
                         testing::FillUp(s.folder);
                       },
                       false},
        PermissionCase{"FullDiskLeavesTheOldFileOnTheRenameRoute", Writer::Nobody,
                       [](Scene& s) {
                         MountWithPreciousFile(s, FileSystemKind::Tmpfs);
                         testing::FillUp(s.folder);
                       },
                       false},
        PermissionCase{"FileGrowsInPlaceWhereNoRoomCanBeReserved", Writer::Nobody,
                       [](Scene& s) {
                         MountWithPreciousFile(s, FileSystemKind::Ext2);
                         ASSERT_EQ(::chmod(s.folder.c_str(), 0555), 0);
                       },
                       true, true, 0644, kWriterUid},
        PermissionCase{"HardLinkedFileIsWrittenInPlaceUnderEveryName", Writer::Nobody,
                       [](Scene& s) {
                         MakeFile(s.ini, 0644);
                         std::filesystem::create_hard_link(s.ini, s.folder + "/other.INI");
                         s.bytes = PreciousFile(true);
                         s.verify = [](const Scene& done) {
                           EXPECT_EQ(ReadBytes(done.folder + "/other.INI"), done.bytes);
                           EXPECT_EQ(std::filesystem::hard_link_count(done.ini), 2u);
                         };
                       },
                       true, true, 0644, kWriterUid},
        PermissionCase{"RenameRouteKeepsTheAccessListAndExtendedAttributes", Writer::Nobody,
                       [](Scene& s) {
                         MakeFile(s.ini, 0640);
                         const std::string acl = AclGivingReadTo(0);
                         if (::setxattr(s.ini.c_str(), "user.vscope-note", "kept", 4, 0) != 0 ||
                             ::setxattr(s.ini.c_str(), "system.posix_acl_access", acl.data(),
                                        acl.size(), 0) != 0) {
                           GTEST_SKIP() << "this file system keeps no extended attributes";
                         }
                         s.verify = [acl](const Scene& done) {
                           EXPECT_EQ(Attribute(done.ini, "user.vscope-note"), "kept");
                           EXPECT_EQ(Attribute(done.ini, "system.posix_acl_access"), acl);
                         };
                       },
                       true, false, 0640, kWriterUid},
        PermissionCase{"RenameRouteGivesNoRightsFromTheFoldersDefaultList", Writer::Nobody,
                       [](Scene& s) {
                         MakeFile(s.ini, 0664);
                         // Every new file in the folder would let one more user write to it.
                         const std::string inherited =
                             AclBytes({{0x01, 7}, {0x02, 7, 1}, {0x04, 5}, {0x10, 7}, {0x20, 5}});
                         if (::setxattr(s.folder.c_str(), "system.posix_acl_default",
                                        inherited.data(), inherited.size(), 0) != 0) {
                           GTEST_SKIP() << "this file system keeps no access control lists";
                         }
                         s.verify = [](const Scene& done) {
                           EXPECT_EQ(Attribute(done.ini, "system.posix_acl_access"), "(none)");
                         };
                       },
                       true, false, 0664, kWriterUid},
        PermissionCase{"AttributesTheWriterCannotSetAreKeptInPlace", Writer::Nobody,
                       [](Scene& s) {
                         if (!IsRoot()) {
                           GTEST_SKIP() << "needs root to give the file a security attribute";
                         }
                         MakeFile(s.ini, 0644);
                         if (::setxattr(s.ini.c_str(), "security.vscope-note", "kept", 4, 0) != 0) {
                           GTEST_SKIP() << "this file system keeps no security attributes";
                         }
                         s.verify = [](const Scene& done) {
                           EXPECT_EQ(Attribute(done.ini, "security.vscope-note"), "kept");
                         };
                       },
                       true, true, 0644, kWriterUid},
        PermissionCase{"AttributesTheWriterCannotReadAreKeptInPlace", Writer::Nobody,
                       [](Scene& s) {
                         if (!IsRoot()) {
                           GTEST_SKIP() << "needs root to read back what its writer cannot read";
                         }
                         MakeFile(s.ini, 0200);
                         if (::setxattr(s.ini.c_str(), "user.vscope-note", "kept", 4, 0) != 0) {
                           GTEST_SKIP() << "this file system keeps no extended attributes";
                         }
                         s.verify = [](const Scene& done) {
                           EXPECT_EQ(Attribute(done.ini, "user.vscope-note"), "kept");
                         };
                       },
                       true, true, 0200, kWriterUid},
        PermissionCase{"ImmutableFileRefusesEvenRoot", Writer::Root,
                       [](Scene& s) {
                         MakeFile(s.ini, 0644);
                         s.immutable.push_back(s.ini);
                       },
                       false},
        PermissionCase{"WritableFileInImmutableFolderIsWrittenInPlaceByRoot", Writer::Root,
                       [](Scene& s) {
                         MakeFile(s.ini, 0644);
                         s.immutable.push_back(s.folder);
                       },
                       true, true, 0644, kWriterUid}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vscope
