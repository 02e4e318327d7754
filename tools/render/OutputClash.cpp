#include "render/OutputClash.h"

#include <sys/stat.h>

#include <filesystem>
#include <unordered_map>

namespace vscope {
namespace {

// The file a name stands for, as a key two names share exactly when they are one file.
std::string Identity(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return "path " + (error ? path : resolved.string());
}

}  // namespace

std::optional<std::string> FindOutputClash(const std::string& input,
                                           std::span<const std::string> outputs) {
  std::unordered_map<std::string, const std::string*> seen;
  seen.emplace(Identity(input), &input);
  for (const std::string& output : outputs) {
    const auto [at, added] = seen.emplace(Identity(output), &output);
    if (added) {
      continue;
    }
    if (at->second == &input) {
      return "the output " + output + " is the input file " + input +
             "; refusing to overwrite the recording";
    }
    return "the outputs " + *at->second + " and " + output +
           " are the same file; each output needs a file of its own";
  }
  return std::nullopt;
}

}  // namespace vscope
