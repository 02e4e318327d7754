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
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vscope {
namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
  explicit TemporaryFile(int folder) : folder_(folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      name_ = ".vscope-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
      fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
      ::unlinkat(folder_, name_.c_str(), 0);
    }
  }

  int fd() const { return fd_; }
  int error() const { return error_; }               // why it could not be created, or 0
  const std::string& name() const { return name_; }  // within the folder
  // Closes now so that a late write error shows up.
  bool CloseFile() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  int folder_;
  std::string name_;
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
};

// Whether `name` in the folder is still the file that was opened (`old`), or, where there was
// none, still no file at all.
bool StillNamed(int folder, const std::string& name, const struct stat* old) {
  struct stat now {};
  if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return old == nullptr && errno == ENOENT;
  }
  return old != nullptr && now.st_dev == old->st_dev && now.st_ino == old->st_ino;
}

enum class RenameRoute { Written, Failed, NotAvailable };

// Writes the bytes to a new file in the folder and renames it over `name` there. NotAvailable,
// with nothing changed, where the folder takes no new file or an existing file's owner or
// extended attributes could not be kept. `oldFd` is the existing file, open, or -1.
RenameRoute WriteByRename(int folder, const std::string& name, int oldFd, const struct stat* old,
                          std::string_view bytes) {
  TemporaryFile file(folder);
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
  // Another process may have put another file or a link under the name since it was read; the
  // bytes were made from what was read and replace nothing else. (A swap after this check only
  // has the rename take the place of what was swapped in: a rename never follows a link.)
  if (!StillNamed(folder, name, old)) {
    return RenameRoute::Failed;
  }
  if (::renameat(folder, file.name().c_str(), folder, name.c_str()) != 0) {
    // A sticky folder lets only the owner replace a file that others may still write.
    return FolderRefuses(errno) ? RenameRoute::NotAvailable : RenameRoute::Failed;
  }
  file.Keep();
  // The rename itself reaches the disk with the directory; if that fails the data is still
  // whole under one of the two names.
  FileDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) {
    ::fsync(directory.get());
  }
  return RenameRoute::Written;
}

FileContents ReadOpenFile(int fd, std::size_t maxBytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return {ReadOutcome::Failed, {}};
  }
  if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    return {ReadOutcome::TooLarge, {}};
  }
  FileContents contents{ReadOutcome::Read, {}};
  contents.bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[4096];
  for (;;) {
    const auto count = ::read(fd, buffer, sizeof buffer);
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

// The bytes a save writes, made from the file as it was opened (`fd`, or -1 where there is no
// file yet); nothing is written where there are none.
using BytesFor = std::function<std::optional<std::string_view>(int fd)>;

// The path is looked up once: the folder that holds the file's name and the file itself are
// opened, and every later step works from these two, so that a path swapped meanwhile for
// another file or a link cannot turn the save onto a file that was not opened. `access` is
// O_WRONLY, or O_RDWR where the bytes are made from the file's own.
bool Save(const std::string& path, int access, const BytesFor& bytesFor) {
  const SignalsHeldBack heldBack;
  const std::string target = LinkTarget(path);
  // Only a handle for the lookups below: it needs no right to list the folder.
  const FileDescriptor folder(
      ::open(DirectoryOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    return false;
  }
  const std::string name = NameOf(target);
  // The right to write the file is asked of the file itself, whichever route then writes it.
  // A link found here came after the chain was followed, and is refused.
  FileDescriptor file(
      ::openat(folder.get(), name.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  const bool existed = file.valid();
  if (!existed && errno != ENOENT) {
    return false;
  }
  struct stat old {};
  if (existed && (::fstat(file.get(), &old) != 0 || !S_ISREG(old.st_mode))) {
    return false;
  }
  const auto bytes = bytesFor(file.get());
  if (!bytes) {
    return false;
  }
  // A file under more than one name stays one file: every name shows the new contents.
  if (!existed || old.st_nlink <= 1) {
    switch (WriteByRename(folder.get(), name, file.get(), existed ? &old : nullptr, *bytes)) {
      case RenameRoute::Written:
        return true;
      case RenameRoute::Failed:
        return false;
      case RenameRoute::NotAvailable:
        break;
    }
  }
  // In place the bytes go to the very file they were made from, whatever its name is now.
  return existed && WriteInPlace(file.Release(), *bytes);
}

}  // namespace

FileContents ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking so that a pipe at the path cannot hang the reader; regular files ignore it.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    return {errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed, {}};
  }
  return ReadOpenFile(fd.get(), maxBytes);
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  return Save(path, O_WRONLY, [bytes](int) { return std::optional(bytes); });
}

bool EditWholeFile(const std::string& path, std::size_t maxBytes, const WholeFileEdit& edit) {
  std::string edited;
  return Save(path, O_RDWR, [&](int fd) -> std::optional<std::string_view> {
    const auto contents =
        fd < 0 ? FileContents{ReadOutcome::Missing, {}} : ReadOpenFile(fd, maxBytes);
    if (contents.outcome != ReadOutcome::Read && contents.outcome != ReadOutcome::Missing) {
      return std::nullopt;
    }
    auto made = edit(contents.bytes);
    if (!made) {
      return std::nullopt;
    }
    edited = std::move(*made);
    return edited;
  });
}

}  // namespace vscope
