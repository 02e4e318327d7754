#pragma once

// Output names for every frame: a name holding one printf-style number field ("out-%05d.png"),
// which the frame's number fills. The name is read here, never handed to printf, and anything
// else printf would act on is refused, so a name cannot make the program read what is not there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vscope {

class FrameNames {
 public:
  // The pattern, or nothing with the reason in `error`: it needs exactly one field of the form
  // %d, %Nd or %0Nd (i and u work as d; N up to 20), and "%%" for a percent sign.
  static std::optional<FrameNames> Parse(std::string_view pattern, std::string& error);

  std::string Name(uint64_t frame) const;

 private:
  std::string prefix_;
  std::string suffix_;
  size_t width_ = 0;
  char pad_ = ' ';
};

}  // namespace vscope
