/*
 * Turns a comma-separated plan text into a FaultPlan, writing each known setting's number into its
 * field; an empty text gives a plan with every field at its default, and the first bad item fails
 * the whole parse with a message naming it. For example, "open=3,short=480" sets failOpenEvery to
 * 3 and shortReadFrames to 480.
 */
#include "capture/backends/fault/FaultPlan.h"

#include <array>
#include <charconv>
#include <utility>

namespace vscope {

std::optional<FaultPlan> ParseFaultPlan(std::string_view text, std::string& error) {
  FaultPlan plan;
  const std::array<std::pair<std::string_view, uint32_t*>, 5> settings{{
      {"open", &plan.failOpenEvery},
      {"vanish", &plan.vanishAfterMs},
      {"overrun", &plan.overrunEveryMs},
      {"short", &plan.shortReadFrames},
      {"shortbuf", &plan.shortBufferEvery},
  }};
  // A trailing or doubled comma leaves an empty item, which has no known name and so fails.
  bool more = !text.empty();
  while (more) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    more = comma != std::string_view::npos;
    text = more ? text.substr(comma + 1) : std::string_view{};

    const size_t equals = item.find('=');
    const std::string_view name = item.substr(0, equals);
    uint32_t* target = nullptr;
    // A name given twice keeps the later value.
    for (const auto& [known, field] : settings) {
      if (name == known) {
        target = field;
      }
    }
    uint32_t value = 0;
    const std::string_view digits =
        equals == std::string_view::npos ? std::string_view{} : item.substr(equals + 1);
    const auto [end, failure] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A missing '=', an empty or signed number, trailing characters, a value beyond uint32_t
    // (from_chars reports it out of range) and 0 are all refused.
    if (target == nullptr || digits.empty() || failure != std::errc() ||
        end != digits.data() + digits.size() || value == 0) {
      error = "fault plan: \"" + std::string(item) +
              "\" is not one of open=N, vanish=MS, overrun=MS, short=N, shortbuf=N with N, MS > 0";
      return std::nullopt;
    }
    *target = value;
  }
  return plan;
}

}  // namespace vscope
