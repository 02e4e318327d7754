#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vscope {

// The largest INI file that is read or written. A settings file is a few lines; a larger one is
// not ours (or broken) and must not cost the program memory or time at start or at close.
inline constexpr std::size_t kMaxIniFileBytes = std::size_t{1} << 20;

// Access to one INI file by path. It holds nothing but the path: every read looks at the file
// as it is now, and every write is a read-modify-write of its own that replaces the file whole.
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The key's value as a 32-bit integer; `fallback` when the file, the section or the key is
  // missing or unreadable, the file is larger than kMaxIniFileBytes, or the value is not such
  // an integer. Never fails.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;

  // Sets the key to the value in decimal, keeping everything else in the file. Creates the key,
  // the section or the file where missing. False when the file cannot be read or written, it is
  // (or would become) larger than kMaxIniFileBytes, or another file took its name meanwhile.
  [[nodiscard]] bool WriteInteger(std::string_view section, std::string_view key, int32_t value);

 private:
  std::string path_;
};

}  // namespace vscope
