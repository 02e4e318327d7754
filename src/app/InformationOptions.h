#pragma once

#include <cstdio>
#include <optional>

namespace vscope {

// "--help" and "--version", the two options every program on a terminal answers. They are
// answered before the toolkit starts, so that they need no display. The program takes no other
// options: any other argument is ignored, as it always was.
// Prints the answer to `out` and returns the exit code when an argument asks for either (the
// first of them that comes), else nothing.
std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::FILE* out);

}  // namespace vscope
