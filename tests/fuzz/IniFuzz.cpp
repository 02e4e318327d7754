// Any bytes as the INI file beside the program: the stored slider positions always come out as
// the reading rules say, clamped to each slider's range, and editing a key never disturbs the
// others.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "settings/IniFile.h"
#include "settings/IniInteger.h"
#include "settings/IniText.h"
#include "settings/ScalePersistence.h"

namespace vscope::fuzz {
namespace {

constexpr std::array<std::string_view, 4> kKeys = {"AX", "AY", "FX", "FY"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return 99;
}

// The reading rule written out plainly, to check the parser against: blanks around, an optional
// sign, then decimal digits or hex digits after "0x", "0X" or "$", within the 32-bit range.
std::optional<int32_t> ReferenceInteger(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  int64_t magnitude = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) {
      return std::nullopt;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > int64_t{1} << 31) {
      return std::nullopt;
    }
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// A slider with the toolkit's behaviour that checks what LoadScales gives it.
class CheckedSlider : public SliderControl {
 public:
  CheckedSlider(std::string_view key, int32_t max, std::vector<std::string_view>& order)
      : key_(key), max_(max), order_(order) {}
  int32_t Position() const override { return position_; }
  void SetPosition(int32_t position) override {
    order_.push_back(key_);
    requested_ = position;
    const int32_t clamped = std::clamp(position, 1, max_);
    FUZZ_CHECK(clamped >= 1 && clamped <= max_);
    handlerRan_ = clamped != position_;
    position_ = clamped;
  }
  // The slider got `expected`, ended within its range, and its handler ran only on a change.
  void Check(int32_t expected) const {
    FUZZ_CHECK(requested_ == expected);
    FUZZ_CHECK(position_ == std::clamp(expected, 1, max_));
    FUZZ_CHECK(handlerRan_ == (position_ != 1));
  }

 private:
  std::string_view key_;
  int32_t max_;
  std::vector<std::string_view>& order_;
  int32_t position_ = 1;
  int32_t requested_ = 0;
  bool handlerRan_ = false;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

void CheckLoadScales(std::string_view text) {
  static const ScratchDir dir;
  static const std::string program = dir.path() + "/vantor-scope";
  {
    std::ofstream ini(program + ".INI", std::ios::binary | std::ios::trunc);
    ini.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::vector<std::string_view> order;
  CheckedSlider ax("AX", 7, order), ay("AY", 7, order), fx("FX", 5, order), fy("FY", 7, order);
  LoadScales(ScaleSliders{ax, ay, fx, fy}, program);
  FUZZ_CHECK(order == std::vector<std::string_view>(kKeys.begin(), kKeys.end()));
  const std::array<const CheckedSlider*, 4> sliders = {&ax, &ay, &fx, &fy};
  // A file over the size limit reads as no file at all.
  const bool tooLarge = text.size() > kMaxIniFileBytes;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const auto value = tooLarge ? std::nullopt : FindIniValue(text, "Scales", kKeys[i]);
    sliders[i]->Check(value ? ReferenceInteger(*value).value_or(1) : 1);
  }
}

void CheckSetValue(std::string_view text, int32_t number) {
  const std::string_view key = kKeys[text.size() % kKeys.size()];
  const std::string value = FormatIniInteger(number);
  FUZZ_CHECK(ParseIniInteger(value) == number);

  const std::string edited = SetIniValue(text, "Scales", key, value);
  FUZZ_CHECK(FindIniValue(edited, "Scales", key) == value);
  FUZZ_CHECK(FindIniValue(edited, "sCALES", Lower(key)) == value);
  for (std::string_view other : kKeys) {
    if (other != key) {
      FUZZ_CHECK(FindIniValue(edited, "Scales", other) == FindIniValue(text, "Scales", other));
    }
  }
  FUZZ_CHECK(FindIniValue(edited, "Other", key) == FindIniValue(text, "Other", key));
  FUZZ_CHECK(SetIniValue(edited, "Scales", key, value) == edited);
}

}  // namespace
}  // namespace vscope::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vscope;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(ParseIniInteger(text) == fuzz::ReferenceInteger(text));
  fuzz::CheckLoadScales(text);

  uint32_t bits = static_cast<uint32_t>(size);
  std::memcpy(&bits, data, std::min<size_t>(size, sizeof bits));
  fuzz::CheckSetValue(text, static_cast<int32_t>(bits));
  return 0;
}
