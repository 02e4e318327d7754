/*
 * Turns the render tool's command-line words into RenderOptions or an error message. Each word is
 * either a path or an option looked up in a fixed table, whose handler checks the value and stores
 * it; a later occurrence overwrites an earlier one. Once every word is read, the checks that span
 * several options run: the picture's size at its scale, exactly two paths, distinct output files,
 * the measurement output, --frame against --frames, and the frame-name patterns. The first error
 * found ends parsing.
 */
#include "render/RenderOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <vector>

namespace vscope {
namespace {

constexpr std::string_view kUsage =
    "Usage: vantor-scope-render [options] INPUT OUTPUT.png\n"
    "\n"
    "Plays an audio file (WAV, FLAC, AIFF, Ogg and the other formats libsndfile reads, at any\n"
    "rate and with any number of channels) through the scope one 100 ms buffer per frame and\n"
    "writes the picture of the main window's client area after the chosen frame as a PNG\n"
    "file. The file becomes 16-bit stereo at 44100 Hz (22050 with --rate 22050; a file at\n"
    "22050 or 44100 Hz keeps its rate); a mono file feeds both channels.\n"
    "\n"
    "Options:\n"
    "  --size WxH                        client area in pixels (default 694x508, at least\n"
    "                                    632x487, at most 8192x8192)\n"
    "  --scale S                         draw for a screen at S device pixels per pixel, 1 to\n"
    "                                    4 (1.25, 1.5, 2 ...; default 1): the picture is the\n"
    "                                    client area's size times S, at most 8192 a side\n"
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
    "  --frames FIRST:LAST|all           write every frame from FIRST to LAST (or all of\n"
    "                                    them), one PNG each; OUTPUT.png (and FILE of --json)\n"
    "                                    must hold one number field such as out-%05d.png;\n"
    "                                    OUTPUT - sends them to standard output as one\n"
    "                                    YUV4MPEG2 video (4:4:4, 10 frames a second)\n"
    "  --rate 22050|44100                the capture rate the file is converted to\n"
    "  --channels A,B                    the file's channels (from 1) shown as channels 1 and 2\n"
    "                                    (default: its first two)\n"
    "  --json FILE                       write the scope state at that point as JSON\n"
    "  --measure OUT                     write each written frame's measurements, one row a\n"
    "                                    channel, to OUT (- for standard output): CSV with a\n"
    "                                    header, or JSON lines when OUT ends in .json\n"
    "  --measure-format csv|json         the rows' format, whatever OUT's name\n"
    "  --help                            show this text\n"
    "  --version                         show the version\n";

// A whole decimal number without sign, spaces or other characters.
std::optional<uint64_t> Unsigned(std::string_view text) {
  // from_chars takes no sign or leading spaces; ptr != end rejects trailing text such as 12a, and
  // a value past 64 bits comes back as an error. Example: 007 gives 7.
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
  // Both ends are inclusive: with max 7, both 1 and 7 pass, while 0 and 8 fail. An empty return
  // means success.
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
  // The four accepted spellings are matched exactly; anything else, such as 2,1 or a value with a
  // space, is refused.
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
  // The message quotes the value as given, so stray spaces show.
  return std::string(name) + " must be 1,2, 1, 2 or none, not " + Quoted(value);
}

std::string Size(std::string_view value, RenderSettings& settings) {
  // Splits at the first x: 694x508 gives 694 and 508, while 694 alone or 10x20x30 fails because a
  // side does not parse.
  const size_t x = value.find('x');
  const auto w = x == std::string_view::npos ? std::nullopt : Unsigned(value.substr(0, x));
  const auto h = x == std::string_view::npos ? std::nullopt : Unsigned(value.substr(x + 1));
  // Both sides are checked before anything is stored, so a refused --size leaves the settings
  // unchanged.
  if (!w || !h || *w < kMinClientWidth || *h < kMinClientHeight || *w > MaxClientSide ||
      *h > MaxClientSide) {
    return "--size must be WIDTHxHEIGHT from " + std::to_string(kMinClientWidth) + "x" +
           std::to_string(kMinClientHeight) + " to " + std::to_string(MaxClientSide) + "x" +
           std::to_string(MaxClientSide) + ", not " + Quoted(value);
  }
  settings.width = static_cast<int32_t>(*w);
  settings.height = static_cast<int32_t>(*h);
  return {};
}

std::string FormatScale(double scale) {
  // to_chars writes the shortest text that reads back as the same double, so 1.5 shows as 1.5; on
  // failure the message shows ? instead.
  std::array<char, 32> text{};
  const auto [ptr, ec] = std::to_chars(text.data(), text.data() + text.size(), scale);
  return ec == std::errc() ? std::string(text.data(), ptr) : std::string("?");
}

std::string Scale(std::string_view value, RenderSettings& settings) {
  double scale = 0.0;
  const char* end = value.data() + value.size();
  // Fixed format only, so exponent forms such as 1e0 are refused; the negated comparison also
  // turns away a NaN.
  const auto [ptr, ec] = std::from_chars(value.data(), end, scale, std::chars_format::fixed);
  if (value.empty() || ec != std::errc() || ptr != end || !(scale >= 1.0) ||
      scale > kMaxRenderScale) {
    return "--scale must be a number from 1 to 4, such as 1.5 or 2, not " + Quoted(value);
  }
  settings.scale = scale;
  return {};
}

// "FIRST:LAST" or "all"; the range must not run backwards.
std::string Frames(std::string_view value, RenderOptions& options) {
  RenderSettings& s = options.settings;
  // Set before the value is checked; a bad value returns an error, which ends parsing anyway.
  options.everyFrame = true;
  if (value == "all") {
    s.firstFrame = 0;
    // With all, no last frame is kept, and every frame from 0 on is written.
    s.frame.reset();
    return {};
  }
  const size_t colon = value.find(':');
  const auto first =
      colon == std::string_view::npos ? std::nullopt : Unsigned(value.substr(0, colon));
  const auto last =
      colon == std::string_view::npos ? std::nullopt : Unsigned(value.substr(colon + 1));
  // Example: 3:3 is a single frame, 5:2 runs backwards and is refused, and 5 without a colon
  // fails.
  if (!first || !last || *first > *last) {
    return "--frames must be FIRST:LAST, two buffer numbers from 0 with FIRST not above LAST, "
           "or all, not " +
           Quoted(value);
  }
  s.firstFrame = *first;
  s.frame = *last;
  return {};
}

// "A,B": two of the file's channels, counted from 1.
std::string FileChannels(std::string_view value, ConversionChoice& choice) {
  const size_t comma = value.find(',');
  const auto a = comma == std::string_view::npos ? std::nullopt : Unsigned(value.substr(0, comma));
  const auto b = comma == std::string_view::npos ? std::nullopt : Unsigned(value.substr(comma + 1));
  // Bounding both numbers also keeps them well within uint32_t for the cast below.
  constexpr uint64_t kMost = 1024;  // more channels than any file the library reads
  if (!a || !b || *a < 1 || *b < 1 || *a > kMost || *b > kMost) {
    return "--channels must be two of the file's channels, counted from 1, as A,B (such as "
           "3,5), not " +
           Quoted(value);
  }
  choice.channels = {{static_cast<uint32_t>(*a), static_cast<uint32_t>(*b)}};
  return {};
}

// The measurements' file must be none of the others, and standard output can take only one
// stream; its name chooses the format unless --measure-format did.
std::string CheckMeasure(RenderOptions& options) {
  if (!options.measure) {
    return {};
  }
  const std::string& measure = *options.measure;
  // The two would share one stream only when every frame goes out as video on standard output.
  if (measure == "-" && options.everyFrame && options.output == "-") {
    return "the video and the measurements cannot both go to standard output";
  }
  // Names are compared as text here.
  if (measure != "-" && (measure == options.output || (options.json && measure == *options.json))) {
    return "--measure must name a file of its own";
  }
  // Runs after every option is read, so --measure-format wins whatever order the two options come
  // in. Example: m.json picks JSON lines, while m.csv leaves the format as it was.
  if (!options.measureFormatGiven && measure.size() >= 5 &&
      measure.compare(measure.size() - 5, 5, ".json") == 0) {
    options.measureFormat = MeasureFormat::Json;
  }
  return {};
}

// One entry of the option table: the exact name, whether a value follows, and the handler that
// stores it.
struct Option {
  std::string_view name;
  bool takesValue;
  // Returns an error message, empty when the value was taken.
  std::function<std::string(std::string_view value, RenderOptions& options)> apply;
};

const std::vector<Option>& Options() {
  // Built once on first use; each lambda takes the value and the options being filled.
  static const std::vector<Option> kOptions = {
      {"--size", true, [](auto v, auto& o) { return Size(v, o.settings); }},
      {"--scale", true, [](auto v, auto& o) { return Scale(v, o.settings); }},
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
         // A switch: --dc-removal=x is refused for taking a value before this runs.
         o.settings.dcRemoval = true;
         return std::string();
       }},
      {"--frame", true,
       [](auto v, auto& o) {
         const auto n = Unsigned(v);
         if (!n) {
           return "--frame must be a buffer number from 0 on, not " + Quoted(v);
         }
         // Marks a single-frame render, so that pairing it with --frames can be refused after
         // parsing.
         o.settings.frame = *n;
         o.singleFrame = true;
         return std::string();
       }},
      {"--frames", true, [](auto v, auto& o) { return Frames(v, o); }},
      {"--rate", true,
       [](auto v, auto& o) {
         // Only these two exact spellings pass; 44100.0 or 44.1k is refused.
         if (v != "22050" && v != "44100") {
           return "--rate must be 22050 or 44100, not " + Quoted(v);
         }
         o.conversion.rate = v == "22050" ? 22050u : 44100u;
         return std::string();
       }},
      {"--channels", true, [](auto v, auto& o) { return FileChannels(v, o.conversion); }},
      {"--json", true,
       [](auto v, auto& o) {
         // --json= gives an empty value, which is refused here.
         if (v.empty()) {
           return std::string("--json needs a file name");
         }
         o.json = std::string(v);
         return std::string();
       }},
      {"--measure", true,
       [](auto v, auto& o) {
         if (v.empty()) {
           return std::string("--measure needs a file name, or - for standard output");
         }
         o.measure = std::string(v);
         return std::string();
       }},
      {"--measure-format", true,
       [](auto v, auto& o) {
         if (v != "csv" && v != "json") {
           return "--measure-format must be csv or json, not " + Quoted(v);
         }
         o.measureFormat = v == "json" ? MeasureFormat::Json : MeasureFormat::Csv;
         // Records an explicit choice, so a --measure name ending in .json no longer overrides it.
         o.measureFormatGiven = true;
         return std::string();
       }},
      {"--help", false,
       [](auto, auto& o) {
         o.help = true;
         return std::string();
       }},
      {"--version", false,
       [](auto, auto& o) {
         o.version = true;
         return std::string();
       }},
  };
  return kOptions;
}

// Linear search by exact name; a value attached with = was split off before this.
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
    // A word under two characters, such as - for standard output, is always a path, and so is
    // every word after --.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // -h is the one short option; any other word such as -x goes to the table lookup and is
    // reported unknown.
    if (arg == "-h") {
      options.help = true;
      continue;
    }
    // Both "--name value" and "--name=value".
    const size_t equals = arg.find('=');
    // Without =, equals is npos and the whole word is the name.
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
  // Help and version skip the remaining checks, so they need no file names.
  if (options.help || options.version) {
    return parsed;
  }
  const RenderSettings& settings = options.settings;
  // The same cap as the window's, so that a render costs no more memory than the largest
  // window does at that scale.
  if (const int32_t most = MaxLogicalClientSide(settings.scale);
      std::max(settings.width, settings.height) > most) {
    // The message gives the largest square size MaxLogicalClientSide allows at this scale, so a
    // fitting --size can be chosen.
    parsed.error = "--scale " + FormatScale(settings.scale) + " makes the picture larger than " +
                   std::to_string(MaxClientSide) + " pixels a side: at that scale --size may be " +
                   std::to_string(most) + "x" + std::to_string(most) + " at most";
    return parsed;
  }
  if (paths.size() != 2) {
    // Example: with three names, the third is quoted as the first extra one.
    parsed.error = paths.size() < 2 ? "needs an input audio file and an output PNG file"
                                    : "too many file names: " + Quoted(paths[2]);
    return parsed;
  }
  // The first path is the audio input, the second the picture output or its pattern.
  options.input = std::string(paths[0]);
  options.output = std::string(paths[1]);
  // Compared as text, like the checks in CheckMeasure.
  if (options.json && *options.json == options.output) {
    parsed.error = "the PNG and the JSON output must be different files";
    return parsed;
  }
  if (auto error = CheckMeasure(options); !error.empty()) {
    parsed.error = std::move(error);
    return parsed;
  }
  // Each flag is set by its own handler, so the conflict can only be seen once every word is read.
  if (options.everyFrame && options.singleFrame) {
    parsed.error = "--frame and --frames cannot be used together";
    return parsed;
  }
  if (options.everyFrame) {
    std::string error;
    // An output of - sends video to standard output and needs no pattern; any other output must
    // hold one number field.
    options.videoToStdout = options.output == "-";
    if (!options.videoToStdout) {
      options.pngNames = FrameNames::Parse(options.output, error);
    }
    // The JSON pattern is parsed only if the picture pattern passed, so only the first error is
    // reported.
    if (error.empty() && options.json) {
      options.jsonNames = FrameNames::Parse(*options.json, error);
    }
    if (!error.empty()) {
      // The prefix says the requirement comes from --frames.
      parsed.error = "with --frames, each output name needs a number for the frame: " + error;
    }
  }
  return parsed;
}

std::string_view RenderUsage() {
  return kUsage;
}

}  // namespace vscope
