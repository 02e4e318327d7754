#include "app/InformationOptions.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vscope {
namespace {

constexpr std::string_view kHelp =
    "Usage: vantor-scope\n"
    "\n"
    "A two-channel oscilloscope and spectrum analyser on the sound card's input. Everything\n"
    "is chosen in its window; the program takes no options and ignores its arguments.\n"
    "\n"
    "The input is chosen with the environment variable VANTOR_SCOPE_AUDIO: auto (the\n"
    "default), pulse, alsa, sim (test signals), file:PATH (an audio file, looping) or none.\n"
    "\n"
    "  --help, -h  show this text\n"
    "  --version   show the version\n"
    "\n"
    "More in vantor-scope(1) and under Help > Help Contents.\n";

// The answer counts only once it has left the program: a write that failed (a full disk behind
// standard output, say) must not look like a shown text to a script.
int Delivered(std::FILE* out) {
  if (std::fflush(out) == 0 && std::ferror(out) == 0) {
    return 0;
  }
  const int error = errno;
  std::fprintf(stderr, "vantor-scope: cannot write to standard output: %s\n", std::strerror(error));
  return 1;
}

}  // namespace

std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), out);
      return Delivered(out);
    }
    if (arg == "--version") {
      std::fprintf(out, "vantor-scope %s\n", VS_VERSION);
      return Delivered(out);
    }
  }
  return std::nullopt;
}

}  // namespace vscope
