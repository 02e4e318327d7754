#pragma once

// A real small file system mounted on a test's folder, so that a full disk is a full disk and
// not a mock. Mounting needs root; the caller skips otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vscope::testing {

// Runs a program from an argument list and tells whether it ended well.
inline bool RunQuietly(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return error == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

enum class FileSystemKind {
  Tmpfs,  // makes room for a file's growth in advance
  Ext2,   // cannot: its files have no extents, so the reserving call is refused
};

// Mounts a file system of `kilobytes` on `folder` (an empty directory); false where that is not
// possible here. `image` is where the ext2 image is kept, outside the folder.
inline bool MountSmallFileSystem(FileSystemKind kind, const std::string& folder,
                                 const std::string& image, int kilobytes) {
  const std::string size = std::to_string(kilobytes);
  if (kind == FileSystemKind::Tmpfs) {
    return ::mount("vscope-test", folder.c_str(), "tmpfs", 0, ("size=" + size + "k").c_str()) == 0;
  }
  return RunQuietly({"mkfs.ext2", "-q", "-F", "-b", "1024", image, size}) &&
         RunQuietly({"mount", "-o", "loop", image, folder});
}

inline void UnmountSmallFileSystem(const std::string& folder) {
  // umount(8) also lets go of the loop device that mount(8) set up.
  if (!RunQuietly({"umount", folder})) {
    ::umount2(folder.c_str(), MNT_DETACH);
  }
}

// Takes every byte the file system has left, in a file of its own in `folder`.
inline void FillUp(const std::string& folder) {
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return;
  }
  const std::string block(65536, 'f');
  for (const std::size_t chunk :
       {std::size_t{65536}, std::size_t{4096}, std::size_t{512}, std::size_t{1}}) {
    while (::write(fd, block.data(), chunk) > 0) {
    }
  }
  ::fsync(fd);
  ::close(fd);
}

}  // namespace vscope::testing
