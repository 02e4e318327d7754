#pragma once

// The renderer's command line, checked before anything is read or drawn.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/measure/MeasurementText.h"
#include "capture/backends/file/CaptureConversion.h"
#include "display/CheckBoxStates.h"
#include "display/Layout.h"
#include "render/FrameNames.h"

namespace vscope {

inline constexpr int32_t kDefaultClientWidth = 694;
inline constexpr int32_t kDefaultClientHeight = 508;
inline constexpr int32_t kMinClientWidth = 632;
inline constexpr int32_t kMinClientHeight = 487;
// The device pixels per logical pixel a render may ask for. The picture's side, in device
// pixels, stays within the window's cap (MaxClientSide) at every scale, as the window does.
inline constexpr double kMaxRenderScale = 4.0;

// What the window shows at START: its client size, its slider positions and channel boxes,
// and the Settings window's trigger channels and DC-offset removal.
struct RenderSettings {
  int32_t width = kDefaultClientWidth;
  int32_t height = kDefaultClientHeight;
  double scale = 1.0;    // --scale: a screen's device pixels per pixel, 1 for 100 %
  int32_t timeBase = 1;  // TBarAX
  int32_t timeAmp = 1;   // TBarAY
  int32_t span = 1;      // TBarFX
  int32_t freqAmp = 1;   // TBarFY
  CheckBoxStates boxes;
  bool syncCh1 = true;
  bool syncCh2 = false;
  bool dcRemoval = false;
  std::optional<uint64_t> frame;       // the last frame drawn; none: the file's last whole buffer
  std::optional<uint64_t> firstFrame;  // --frames: the first frame written; none: only the last
};

struct RenderOptions {
  RenderSettings settings;
  std::string input;
  std::string output;
  std::optional<std::string> json;
  // --measure: each written frame's measurements, as rows for scripts, to this file or "-"
  // (standard output).
  std::optional<std::string> measure;
  MeasureFormat measureFormat = MeasureFormat::Csv;  // --measure-format, or by the name
  bool measureFormatGiven = false;
  ConversionChoice conversion;  // --rate and --channels
  // --frames: every frame from settings.firstFrame to settings.frame is written, each under
  // its own name made from the output names.
  bool everyFrame = false;
  std::optional<FrameNames> pngNames;  // none when the pictures go to standard output
  bool videoToStdout = false;  // --frames with OUTPUT "-": one video stream on standard output
  std::optional<FrameNames> jsonNames;
  bool help = false;         // --help: print the usage and do nothing else
  bool version = false;      // --version: print the version and do nothing else
  bool singleFrame = false;  // --frame was given
};

struct ParsedOptions {
  RenderOptions options;
  std::string error;  // empty when the command line is good
};

// The arguments after the program name.
ParsedOptions ParseRenderOptions(std::span<const std::string_view> args);

// The text --help prints.
std::string_view RenderUsage();

}  // namespace vscope
