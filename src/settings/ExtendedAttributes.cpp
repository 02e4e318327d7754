#include "settings/ExtendedAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>

namespace vscope {
namespace {

// A size first, then the bytes: the list or a value may change in between, which the second
// call reports as ERANGE, and then both are asked again.
template <typename Call>
bool ReadGrowing(Call call, std::string& out) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto size = call(nullptr, 0);
    if (size < 0) {
      return false;
    }
    out.resize(static_cast<std::size_t>(size));
    const auto read = call(out.data(), out.size());
    if (read >= 0) {
      out.resize(static_cast<std::size_t>(read));
      return true;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
  return false;
}

// Where the kernel keeps a file's access control list.
constexpr const char* kAccessList = "system.posix_acl_access";

// Whether the file already holds the attribute with this value, as a new file may be given one
// (a security label) by the system that this process has no right to set itself.
bool Holds(int fd, const std::string& name, const std::string& value) {
  std::string held;
  return ReadGrowing(
             [fd, &name](char* bytes, std::size_t size) {
               return ::fgetxattr(fd, name.c_str(), bytes, size);
             },
             held) &&
         held == value;
}

}  // namespace

bool CopyExtendedAttributes(int from, int to) {
  std::string names;
  if (!ReadGrowing([from](char* list, std::size_t size) { return ::flistxattr(from, list, size); },
                   names)) {
    // A file system without such attributes has none to keep.
    return errno == ENOTSUP || errno == EOPNOTSUPP;
  }
  std::string value;
  bool hasAccessList = false;
  for (std::size_t start = 0; start < names.size();) {
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    if (name.empty()) {
      continue;
    }
    if (!ReadGrowing(
            [from, &name](char* bytes, std::size_t size) {
              return ::fgetxattr(from, name.c_str(), bytes, size);
            },
            value)) {
      if (errno == ENODATA) {
        continue;  // removed since the list was read
      }
      return false;
    }
    hasAccessList = hasAccessList || name == kAccessList;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 &&
        !Holds(to, name, value)) {
      return false;
    }
  }
  // A new file takes an access list from its folder's default one, which may let in users that
  // the mode of the original kept out; without a list of its own the original's mode alone says
  // who may do what, and so must the copy's.
  if (!hasAccessList && ::fremovexattr(to, kAccessList) != 0 && errno != ENODATA &&
      errno != ENOTSUP && errno != EOPNOTSUPP) {
    return false;
  }
  return true;
}

}  // namespace vscope
