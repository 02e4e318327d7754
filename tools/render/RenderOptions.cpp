#include "render/RenderOptions.h"

#include <array>
#include <charconv>
#include <functional>
#include <vector>

namespace vscope {
namespace {

constexpr std::string_view kUsage =
    "Usage: vantor-scope-render [options] INPUT.wav OUTPUT.png\n"
    "\n"
    "Plays a 16-bit PCM stereo WAV file (22050 or 44100 Hz) through the scope one 100 ms\n"
    "buffer per frame and writes the picture of the main window's client area after the\n"
    "chosen frame as a PNG file.\n"
    "\n"
    "Options:\n"
    "  --size WxH                        client area in pixels (default 694x508, at least\n"
    "                                    632x487, at most 8192x8192)\n"
    "  --time-base N                     position of the time-base slider, 1..7 (default 1)\n"
    "  --time-amp N                      position of the time amplitude slider, 1..7 (default 1)\n"
    "  --span N                          position of the span slider, 1..5 (default 1)\n"
    "  --freq-amp N                      position of the spectrum amplitude slider, 1..7\n"
    "                                    (default 1)\n"
    "  --time-channels 1,2|1|2|none      ticked time check boxes (default 1,2)\n"
    "  --spectrum-channels 1,2|1|2|none  ticked spectrum check boxes (default 1,2)\n"
    "  --sync 1|2|1,2|none               trigger channels (default 1)\n"
    "  --dc-removal                      DC-offset removal switched on before START\n"
    "  --frame N                         stop at the end of the pass that drew the frame of the\n"
    "                                    file's buffer N, counted from 0 (default: the last\n"
    "                                    whole buffer)\n"
    "  --json FILE                       write the scope state at that point as JSON\n"
    "  --help                            show this text\n";

// A whole decimal number without sign, spaces or other characters.
std::optional<uint64_t> Unsigned(std::string_view text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Sets `target` to a slider position in 1..max.
std::string Position(std::string_view name, std::string_view value, int32_t max, int32_t& target) {
  const auto n = Unsigned(value);
  if (!n || *n < 1 || *n > static_cast<uint64_t>(max)) {
    return std::string(name) + " must be a whole number from 1 to " + std::to_string(max) +
           ", not " + Quoted(value);
  }
  target = static_cast<int32_t>(*n);
  return {};
}

// "1,2", "1", "2" or "none" into the two flags.
std::string Channels(std::string_view name, std::string_view value, bool& one, bool& two) {
  struct Choice {
    std::string_view text;
    bool one;
    bool two;
  };
  constexpr std::array<Choice, 4> kChoices = {
      {{"1,2", true, true}, {"1", true, false}, {"2", false, true}, {"none", false, false}}};
  for (const Choice& c : kChoices) {
    if (value == c.text) {
      one = c.one;
      two = c.two;
      return {};
    }
  }
  return std::string(name) + " must be 1,2, 1, 2 or none, not " + Quoted(value);
}

std::string Size(std::string_view value, RenderSettings& settings) {
  const size_t x = value.find('x');
  const auto w = x == std::string_view::npos ? std::nullopt : Unsigned(value.substr(0, x));
  const auto h = x == std::string_view::npos ? std::nullopt : Unsigned(value.substr(x + 1));
  if (!w || !h || *w < kMinClientWidth || *h < kMinClientHeight || *w > kMaxClientSide ||
      *h > kMaxClientSide) {
    return "--size must be WIDTHxHEIGHT from " + std::to_string(kMinClientWidth) + "x" +
           std::to_string(kMinClientHeight) + " to " + std::to_string(kMaxClientSide) + "x" +
           std::to_string(kMaxClientSide) + ", not " + Quoted(value);
  }
  settings.width = static_cast<int32_t>(*w);
  settings.height = static_cast<int32_t>(*h);
  return {};
}

struct Option {
  std::string_view name;
  bool takesValue;
  // Returns an error message, empty when the value was taken.
  std::function<std::string(std::string_view value, RenderOptions& options)> apply;
};

const std::vector<Option>& Options() {
  static const std::vector<Option> kOptions = {
      {"--size", true, [](auto v, auto& o) { return Size(v, o.settings); }},
      {"--time-base", true,
       [](auto v, auto& o) { return Position("--time-base", v, 7, o.settings.timeBase); }},
      {"--time-amp", true,
       [](auto v, auto& o) { return Position("--time-amp", v, 7, o.settings.timeAmp); }},
      {"--span", true, [](auto v, auto& o) { return Position("--span", v, 5, o.settings.span); }},
      {"--freq-amp", true,
       [](auto v, auto& o) { return Position("--freq-amp", v, 7, o.settings.freqAmp); }},
      {"--time-channels", true,
       [](auto v, auto& o) {
         return Channels("--time-channels", v, o.settings.boxes.CheckBoxA1,
                         o.settings.boxes.CheckBoxA2);
       }},
      {"--spectrum-channels", true,
       [](auto v, auto& o) {
         return Channels("--spectrum-channels", v, o.settings.boxes.CheckBoxF1,
                         o.settings.boxes.CheckBoxF2);
       }},
      {"--sync", true,
       [](auto v, auto& o) {
         return Channels("--sync", v, o.settings.syncCh1, o.settings.syncCh2);
       }},
      {"--dc-removal", false,
       [](auto, auto& o) {
         o.settings.dcRemoval = true;
         return std::string();
       }},
      {"--frame", true,
       [](auto v, auto& o) {
         const auto n = Unsigned(v);
         if (!n) {
           return "--frame must be a buffer number from 0 on, not " + Quoted(v);
         }
         o.settings.frame = *n;
         return std::string();
       }},
      {"--json", true,
       [](auto v, auto& o) {
         if (v.empty()) {
           return std::string("--json needs a file name");
         }
         o.json = std::string(v);
         return std::string();
       }},
      {"--help", false,
       [](auto, auto& o) {
         o.help = true;
         return std::string();
       }},
  };
  return kOptions;
}

const Option* Find(std::string_view name) {
  for (const Option& option : Options()) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

ParsedOptions ParseRenderOptions(std::span<const std::string_view> args) {
  ParsedOptions parsed;
  RenderOptions& options = parsed.options;
  std::vector<std::string_view> paths;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h") {
      options.help = true;
      continue;
    }
    // Both "--name value" and "--name=value".
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const Option* option = Find(name);
    if (option == nullptr) {
      parsed.error = "unknown option " + Quoted(name);
      return parsed;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!option->takesValue) {
        parsed.error = std::string(name) + " takes no value";
        return parsed;
      }
      value = arg.substr(equals + 1);
    } else if (option->takesValue) {
      if (i + 1 == args.size()) {
        parsed.error = std::string(name) + " needs a value";
        return parsed;
      }
      value = args[++i];
    }
    if (std::string error = option->apply(value, options); !error.empty()) {
      parsed.error = std::move(error);
      return parsed;
    }
  }
  if (options.help) {
    return parsed;
  }
  if (paths.size() != 2) {
    parsed.error = paths.size() < 2 ? "needs an input WAV file and an output PNG file"
                                    : "too many file names: " + Quoted(paths[2]);
    return parsed;
  }
  options.input = std::string(paths[0]);
  options.output = std::string(paths[1]);
  if (options.json && *options.json == options.output) {
    parsed.error = "the PNG and the JSON output must be different files";
  }
  return parsed;
}

std::string_view RenderUsage() {
  return kUsage;
}

}  // namespace vscope
