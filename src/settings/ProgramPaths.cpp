#include "settings/ProgramPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace vscope {

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const bool hasExtension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string result(hasExtension ? path.substr(0, dot) : path);
  result += extension;
  return result;
}

std::string IniPath(std::string_view programPath) {
  return ChangeExtension(programPath, ".INI");
}

std::string HelpFilePath(std::string_view programPath) {
  return ChangeExtension(programPath, ".chm");
}

std::string HelpPagesIndexPath(std::string_view programPath) {
  return ChangeExtension(programPath, "-help") + "/index.html";
}

std::string HelpBasePath(std::string_view programPath) {
  const auto hasHelp = [](std::string_view base) {
    return ::access(HelpFilePath(base).c_str(), F_OK) == 0 ||
           ::access(ChangeExtension(base, "-help").c_str(), F_OK) == 0;
  };
  if (hasHelp(programPath)) {
    return std::string(programPath);
  }
  const std::filesystem::path program(programPath);
  const std::string installed =
      (program.parent_path().parent_path() / "share" / "vantor-scope" / program.filename())
          .native();
  return hasHelp(installed) ? installed : std::string(programPath);
}

namespace {

bool SameFile(const std::string& a, const char* b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string RunningProgramPath() {
  constexpr const char* kLink = "/proc/self/exe";
  std::error_code error;
  // The path's bytes as the kernel gives them: a file name need not be valid text.
  std::string path = std::filesystem::read_symlink(kLink, error).native();
  if (error) {
    return {};
  }
  // Once the program file has been replaced (an update) or removed while the program runs, the
  // kernel names the old file with this suffix; the companion files are still found beside the
  // path without it. A program whose file name really ends so is told apart by being the same
  // file as the running one.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted) && !SameFile(path, kLink)) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

}  // namespace vscope
