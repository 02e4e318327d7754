#include "settings/IniFile.h"

#include "settings/IniInteger.h"
#include "settings/IniText.h"
#include "settings/WholeFile.h"

#include <optional>
#include <string>

namespace vscope {

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t fallback) const {
  const auto file = ReadWholeFile(path_, kMaxIniFileBytes);
  if (file.outcome != ReadOutcome::Read) {
    return fallback;
  }
  const auto text = FindIniValue(file.bytes, section, key);
  if (!text) {
    return fallback;
  }
  return ParseIniInteger(*text).value_or(fallback);
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  // A file that is there but cannot be read is not replaced by one holding only our keys: the
  // edit reads it first, through the same opening that then writes it.
  return EditWholeFile(
      path_, kMaxIniFileBytes, [&](std::string_view text) -> std::optional<std::string> {
        std::string edited = SetIniValue(text, section, key, FormatIniInteger(value));
        // A file that would then read as absent is not written.
        if (edited.size() > kMaxIniFileBytes) {
          return std::nullopt;
        }
        return edited;
      });
}

}  // namespace vscope
