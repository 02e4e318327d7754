#include "settings/WholeFile.h"

#include "settings/ExtendedAttributes.h"
#include "settings/InPlaceWrite.h"
#include "settings/SignalsHeldBack.h"
#include "state/FileDescriptor.h"
#include "state/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

namespace vscope {
namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a chain of symbolic links at `path` ends, whether or not a file is there yet: the file
// is written there and the links stay as they are. A chain that does not end (a loop) is given
// back as a link, which the writer refuses.
std::string LinkTarget(std::string path) {
  constexpr int kMaxHops = 40;  // the kernel's own limit for a path lookup
  for (int hop = 0; hop < kMaxHops; ++hop) {
    char link[PATH_MAX];
    const auto length = ::readlink(path.c_str(), link, sizeof link);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof link) {
      return path;
    }
    const std::string_view next(link, static_cast<std::size_t>(length));
    path = next.starts_with('/') ? std::string(next) : DirectoryOf(path) + "/" + std::string(next);
  }
  return path;
}

// Whether an error from creating or renaming a file in a folder means the folder refuses it
// (permissions, a read-only or immutable folder, a sticky folder), not that something broke.
bool FolderRefuses(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// A new file in a folder, created exclusively and removed again unless Keep() is called.
class TemporaryFile {
 public:
  // The name is short so that even a target name near the length limit leaves room for it;
  // the mode 0666 lets the umask decide the permissions of a first file, as for any new file.
  explicit TemporaryFile(const std::string& directory) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      name_ = directory;
      if (name_.back() != '/') {
        name_ += '/';
      }
      name_ += ".vscope-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
      fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0 || errno != EEXIST) {
        error_ = fd_ >= 0 ? 0 : errno;
        return;
      }
    }
    error_ = EEXIST;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    CloseFile();
    if (!kept_ && error_ == 0) {
      ::unlink(name_.c_str());
    }
  }

  int fd() const { return fd_; }
  int error() const { return error_; }  // why it could not be created, or 0
  const std::string& name() const { return name_; }
  // Closes now so that a late write error shows up.
  bool CloseFile() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
};

enum class RenameRoute { Written, Failed, NotAvailable };

// Writes the bytes to a new file beside `target` and renames it over the target. NotAvailable,
// with nothing changed, where the folder takes no new file or an existing file's owner or
// extended attributes could not be kept. `oldFd` is the existing file, open, or -1.
RenameRoute WriteByRename(const std::string& target, int oldFd, const struct stat* old,
                          std::string_view bytes) {
  TemporaryFile file(DirectoryOf(target));
  if (file.error() != 0) {
    return FolderRefuses(file.error()) ? RenameRoute::NotAvailable : RenameRoute::Failed;
  }
  if (old != nullptr) {
    // The owner first: a change of owner may clear mode bits that the fchmod then sets again.
    // Only a privileged writer can hand a file to another owner; for anybody else the file is
    // written in place, where it keeps its owner by itself.
    if (::fchown(file.fd(), old->st_uid, old->st_gid) != 0) {
      return errno == EPERM ? RenameRoute::NotAvailable : RenameRoute::Failed;
    }
    if (::fchmod(file.fd(), old->st_mode & 07777) != 0) {
      return RenameRoute::Failed;
    }
    // After the mode, which would otherwise change an access list's mask again. Attributes that
    // cannot all be carried over stay on the old file, written in place.
    if (!CopyExtendedAttributes(oldFd, file.fd())) {
      return RenameRoute::NotAvailable;
    }
  }
  if (!WriteAll(file.fd(), bytes) || ::fsync(file.fd()) != 0 || !file.CloseFile()) {
    return RenameRoute::Failed;
  }
  if (::rename(file.name().c_str(), target.c_str()) != 0) {
    // A sticky folder lets only the owner replace a file that others may still write.
    return FolderRefuses(errno) ? RenameRoute::NotAvailable : RenameRoute::Failed;
  }
  file.Keep();
  // The rename itself reaches the disk with the directory; if that fails the data is still
  // whole under one of the two names.
  FileDescriptor directory(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) {
    ::fsync(directory.get());
  }
  return RenameRoute::Written;
}

}  // namespace

FileContents ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking so that a pipe at the path cannot hang the reader; regular files ignore it.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    return {errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed, {}};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {ReadOutcome::Failed, {}};
  }
  if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    return {ReadOutcome::TooLarge, {}};
  }
  FileContents contents{ReadOutcome::Read, {}};
  contents.bytes.reserve(static_cast<std::size_t>(info.st_size));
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
    // The file may grow while it is read.
    if (static_cast<std::size_t>(count) > maxBytes - contents.bytes.size()) {
      return {ReadOutcome::TooLarge, {}};
    }
    contents.bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const SignalsHeldBack heldBack;
  const std::string target = LinkTarget(path);
  struct stat old {};
  const bool existed = ::lstat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    return false;
  }
  // The right to write the file is asked of the file itself, whichever route then writes it.
  FileDescriptor inPlace(
      existed ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW) : -1);
  if (existed) {
    if (!inPlace.valid() || ::fstat(inPlace.get(), &old) != 0 || !S_ISREG(old.st_mode)) {
      return false;
    }
  }
  // A file under more than one name stays one file: every name shows the new contents.
  if (!existed || old.st_nlink <= 1) {
    switch (WriteByRename(target, inPlace.get(), existed ? &old : nullptr, bytes)) {
      case RenameRoute::Written:
        return true;
      case RenameRoute::Failed:
        return false;
      case RenameRoute::NotAvailable:
        break;
    }
  }
  return existed && WriteInPlace(inPlace.Release(), bytes);
}

}  // namespace vscope
