#include "render/StagingFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace vscope {
namespace {

struct Registry {
  std::mutex lock;
  std::vector<std::string> files;
  bool ending = false;
};

// The signal guard, which alone removes everything, ends before main() returns, so the
// registry is never used while statics are destroyed.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void Forget(Registry& r, const std::string& path) {
  const auto found = std::find(r.files.begin(), r.files.end(), path);
  if (found != r.files.end()) {
    r.files.erase(found);
  }
}

}  // namespace

int CreateStagingFile(const std::string& path) {
  Registry& r = TheRegistry();
  const std::lock_guard hold(r.lock);
  if (r.ending) {
    errno = EINTR;
    return -1;
  }
  r.files.reserve(r.files.size() + 1);  // so that recording it cannot fail after the open
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    r.files.push_back(path);
  }
  return fd;
}

bool RenameStagingFile(const std::string& path, const std::string& destination) {
  Registry& r = TheRegistry();
  const std::lock_guard hold(r.lock);
  if (r.ending) {
    errno = EINTR;
    return false;
  }
  if (std::rename(path.c_str(), destination.c_str()) != 0) {
    return false;
  }
  Forget(r, path);
  return true;
}

void RemoveStagingFile(const std::string& path) {
  Registry& r = TheRegistry();
  const std::lock_guard hold(r.lock);
  unlink(path.c_str());
  Forget(r, path);
}

void RemoveAllStagingFilesForExit() {
  Registry& r = TheRegistry();
  r.lock.lock();  // never let go: the process ends next
  r.ending = true;
  for (const std::string& path : r.files) {
    unlink(path.c_str());
  }
}

}  // namespace vscope
