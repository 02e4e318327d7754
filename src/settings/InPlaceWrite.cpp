#include "settings/InPlaceWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "state/FileDescriptor.h"

namespace vscope {
namespace {

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const auto written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

// Makes the file `bytes` long without changing any of its first `oldLength` bytes, so that the
// disk has taken every block the new contents need before the old ones are overwritten.
bool TakeRoom(int fd, off_t oldLength, std::string_view bytes) {
  const auto newLength = static_cast<off_t>(bytes.size());
  if (newLength <= oldLength) {
    return true;
  }
  // Reserving the blocks with the size (not beside it) also meets the file-size limit here.
  int result = 0;
  do {
    result = ::fallocate(fd, 0, 0, newLength);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    return true;
  }
  if (errno != EOPNOTSUPP && errno != ENOSYS) {
    return false;
  }
  // A file system that cannot reserve (ext2-style files, some network and FUSE ones) takes the
  // new tail past the old end, where it touches none of the old bytes; some only report a full
  // disk when the data goes out, hence the sync before the old part is touched.
  return WriteAllAt(fd, bytes.substr(static_cast<std::size_t>(oldLength)), oldLength) &&
         ::fsync(fd) == 0;
}

}  // namespace

bool WriteInPlace(int fd, std::string_view bytes) {
  FileDescriptor file(fd);
  struct stat old {};
  if (::fstat(file.get(), &old) != 0) {
    return false;
  }
  if (!TakeRoom(file.get(), old.st_size, bytes)) {
    // Whatever part of the room was taken goes again; the old bytes were never touched.
    static_cast<void>(::ftruncate(file.get(), old.st_size));
    return false;
  }
  return WriteAllAt(file.get(), bytes, 0) &&
         ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) == 0 &&
         ::fsync(file.get()) == 0 && file.Close();
}

}  // namespace vscope
