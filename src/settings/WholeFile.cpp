#include "settings/WholeFile.h"
#include "state/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace vscope {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A symbolic link is followed so that the file it names is replaced, not the link.
std::string ResolvedTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return path;
  }
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Creates a new file in `directory` exclusively and returns its descriptor (or -1) and its
// name. The name is short so that even a target name near the length limit leaves room for it;
// the mode 0666 lets the umask decide the permissions of a first file, as for any new file.
int CreateTemporary(const std::string& directory, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = directory;
    if (name.back() != '/') {
      name += '/';
    }
    name += ".vscope-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

}  // namespace

FileContents ReadWholeFile(const std::string& path) {
  // Non-blocking so that a pipe at the path cannot hang the reader; regular files ignore it.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    return {errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed, {}};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {ReadOutcome::Failed, {}};
  }
  FileContents contents{ReadOutcome::Read, {}};
  char buffer[4096];
  for (;;) {
    const auto count = ::read(fd.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {ReadOutcome::Failed, {}};
    }
    if (count == 0) {
      return contents;
    }
    contents.bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const std::string target = ResolvedTarget(path);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    return false;
  }

  std::string temporary;
  FileDescriptor fd(CreateTemporary(DirectoryOf(target), temporary));
  if (!fd.valid()) {
    return false;
  }
  bool ok = true;
  if (existed) {
    ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
    // Only a privileged writer can hand the file back to its owner; others keep their own.
    if (ok && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
      ok = errno == EPERM;
    }
  }
  ok = ok && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory; if that fails the data is still
  // whole under one of the two names.
  FileDescriptor directory(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) {
    ::fsync(directory.get());
  }
  return true;
}

}  // namespace vscope
