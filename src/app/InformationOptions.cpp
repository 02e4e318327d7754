#include "app/InformationOptions.h"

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
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "More in vantor-scope(1) and under Help > Help Contents.\n";

}  // namespace

std::optional<int> AnswerInformationOption(int argc, const char* const* argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), out);
      return 0;
    }
    if (arg == "--version") {
      std::fprintf(out, "vantor-scope %s\n", VS_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace vscope
