#include "settings/IniFile.h"

#include "settings/IniInteger.h"
#include "settings/IniText.h"
#include "settings/WholeFile.h"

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
  const auto file = ReadWholeFile(path_, kMaxIniFileBytes);
  // A file that is there but cannot be read must not be replaced by one holding only our keys.
  if (file.outcome != ReadOutcome::Read && file.outcome != ReadOutcome::Missing) {
    return false;
  }
  const std::string edited = SetIniValue(file.bytes, section, key, FormatIniInteger(value));
  // A file that would then read as absent is not written.
  return edited.size() <= kMaxIniFileBytes && ReplaceWholeFile(path_, edited);
}

}  // namespace vscope
