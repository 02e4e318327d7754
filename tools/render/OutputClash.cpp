/*
 * Finds outputs that name the input or each other by mapping every name to a file identity and
 * keeping the first name seen for each identity, with the input entered first.
 */
#include "render/OutputClash.h"

#include <sys/stat.h>

#include <filesystem>
#include <unordered_map>

namespace vscope {
namespace {

// The file a name stands for, as a key two names share exactly when they are one file.
std::string Identity(const std::string& path) {
  // An existing file is keyed by device and inode; the file and path prefixes keep the two kinds
  // of key from ever matching each other.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  // When the path cannot be resolved, the name as given becomes the key.
  return "path " + (error ? path : resolved.string());
}

}  // namespace

OutputClashes::OutputClashes(std::string input) : input_(std::move(input)) {
  seen_.emplace(Identity(input_), input_);
}

std::optional<std::string> OutputClashes::Add(const std::string& output) {
  const auto [at, added] = seen_.emplace(Identity(output), output);
  if (added) {
    return std::nullopt;
  }
  // The first name stored for this identity tells whether the clash is with the input or with an
  // earlier output.
  if (at->second == input_) {
    return "the output " + output + " is the input file " + input_ +
           "; refusing to overwrite the recording";
  }
  return "the outputs " + at->second + " and " + output +
         " are the same file; each output needs a file of its own";
}

std::optional<std::string> FindOutputClash(const std::string& input,
                                           std::span<const std::string> outputs) {
  OutputClashes clashes(input);
  for (const std::string& output : outputs) {
    if (auto clash = clashes.Add(output)) {
      return clash;
    }
  }
  return std::nullopt;
}

}  // namespace vscope
