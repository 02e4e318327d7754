#include "settings/IniLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "settings/ProgramPaths.h"

namespace vscope {
namespace {

// Where distributions and administrators put programs that every user runs and none may change.
constexpr std::array<std::string_view, 10> kSystemTrees = {
    "/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc", "/var"};

constexpr const char* kConfigFolderName = "vantor-scope";

bool InTree(const std::string& path, std::string_view tree) {
  return path.starts_with(tree) && (path.size() == tree.size() || path[tree.size()] == '/');
}

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

std::string AccountHome() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || !IsAbsolute(found->pw_dir)) {
    return {};
  }
  return found->pw_dir;
}

std::string FolderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string NameOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool IsSystemProgramFolder(const std::string& programFolder) {
  // Judged where the folder really is: a link from a home folder into /opt is a system folder.
  std::error_code error;
  const std::string real = std::filesystem::weakly_canonical(programFolder, error).native();
  const std::string& folder = error ? programFolder : real;
  for (const auto tree : kSystemTrees) {
    if (InTree(folder, tree)) {
      return true;
    }
  }
  // The permission check of the folder's mode and access list, a read-only mount included. A
  // folder that is not there at all is no system folder: the save beside it fails and says so.
  if (::access(folder.c_str(), W_OK | X_OK) == 0) {
    return false;
  }
  return errno == EACCES || errno == EPERM || errno == EROFS;
}

std::string UserConfigHome(const char* xdgConfigHome, const char* home) {
  // A relative path in either variable is to be ignored, as the XDG base directories say.
  if (IsAbsolute(xdgConfigHome)) {
    return xdgConfigHome;
  }
  std::string base = IsAbsolute(home) ? std::string(home) : AccountHome();
  if (base.empty()) {
    return {};
  }
  if (!base.ends_with('/')) {
    base += '/';
  }
  return base + ".config";
}

IniLocation ScalesIniLocation(std::string_view programPath, const char* xdgConfigHome,
                              const char* home) {
  std::string beside = IniPath(programPath);
  if (!IsSystemProgramFolder(FolderOf(programPath))) {
    return {std::move(beside), {}};
  }
  const std::string configHome = UserConfigHome(xdgConfigHome, home);
  if (configHome.empty()) {
    // Nowhere else to go: the save then names the file it could not write.
    return {std::move(beside), {}};
  }
  std::string folder = configHome;
  if (!folder.ends_with('/')) {
    folder += '/';
  }
  folder += kConfigFolderName;
  return {folder + "/" + NameOf(beside), folder};
}

IniLocation ScalesIniLocation(std::string_view programPath) {
  return ScalesIniLocation(programPath, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool MakeConfigFolders(const std::string& folder) {
  if (folder.empty()) {
    return false;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode);
  }
  const std::string parent = FolderOf(folder);
  if (parent != folder && parent != "." && !MakeConfigFolders(parent)) {
    return false;
  }
  // Another process may make it meanwhile, which is as good.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace vscope
