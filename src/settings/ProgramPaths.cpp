#include "settings/ProgramPaths.h"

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

std::string RunningProgramPath() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace vscope
