#include "render/StagedOutputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "render/StagingFiles.h"
#include "state/WriteAll.h"

namespace vscope {
namespace {

std::string Failure(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

// Creates a file that did not exist, in the folder of `path`, under a short name of its own:
// a name built by adding to the destination's could pass the longest name a folder allows
// when the destination's own is near it. A new file's mode follows the umask like any other
// new file's; one that replaces a file takes that file's mode.
int CreateBeside(const std::string& path, std::string& created) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  struct stat existing {};
  const bool replaces = stat(path.c_str(), &existing) == 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    created = folder + ".vscope-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = CreateStagingFile(created);
    if (fd < 0 && errno == EEXIST) {
      continue;
    }
    if (fd >= 0 && replaces && fchmod(fd, existing.st_mode & 07777) != 0) {
      const int error = errno;
      close(fd);
      RemoveStagingFile(created);
      errno = error;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// Where the bytes for `path` must go: the file a symbolic link leads to, so that the link
// stays. Anything existing that is not a regular file (a device, a folder) is refused rather
// than replaced.
std::optional<std::string> Destination(const std::string& path, std::string& destination) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    destination = path;  // a new file (or a dangling link, which the rename replaces)
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    return "cannot write " + path + ": not a regular file";
  }
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  destination = error ? path : resolved.string();
  return std::nullopt;
}

}  // namespace

StagedOutputs::~StagedOutputs() {
  for (const Staged& s : staged_) {
    RemoveStagingFile(s.temporary);
  }
}

std::optional<std::string> StagedOutputs::Stage(const std::string& path,
                                                std::span<const char> bytes) {
  std::string destination;
  if (auto refused = Destination(path, destination)) {
    return refused;
  }
  std::string temporary;
  const int fd = CreateBeside(destination, temporary);
  if (fd < 0) {
    return Failure(path, errno);
  }
  // Flushed to the disk before the rename, so the name never points at a file still empty.
  const bool written = WriteAll(fd, std::string_view(bytes.data(), bytes.size())) && fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    const int error = written ? errno : writeError;
    RemoveStagingFile(temporary);
    return Failure(path, error);
  }
  staged_.push_back({std::move(temporary), std::move(destination)});
  return std::nullopt;
}

std::optional<std::string> StagedOutputs::Commit() {
  while (!staged_.empty()) {
    const Staged& s = staged_.front();
    if (!RenameStagingFile(s.temporary, s.destination)) {
      return Failure(s.destination, errno);  // the destructor removes the rest
    }
    staged_.erase(staged_.begin());
  }
  return std::nullopt;
}

}  // namespace vscope
