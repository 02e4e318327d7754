#pragma once

#include <cstdio>
#include <optional>

namespace vscope {

// "--help" (also "-h") and "--version", the options every program on a terminal answers. They
// are answered before the toolkit starts, so that they need no display. The program takes no
// other options: any other argument is ignored, as it always was.
// Prints the answer to `out` and returns the exit code when an argument asks for either (the
// first of them that comes), else nothing: 0, or 1 with a line on stderr when the answer could
// not be written.
std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::FILE* out);

}  // namespace vscope
