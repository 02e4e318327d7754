// vantor-scope-render: plays an audio file through the scope and writes the picture of the main
// window's client area after a chosen frame, or after every frame of a range, and optionally
// the scope state as JSON.

#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "app/text/QtTextPainter.h"
#include "render/FrameWriter.h"
#include "render/MeasureOutput.h"
#include "render/OutputClash.h"
#include "render/PngEncoding.h"
#include "render/PngFrameFiles.h"
#include "render/Progress.h"
#include "render/RenderOptions.h"
#include "render/Replay.h"
#include "render/SignalGuard.h"
#include "render/StagedOutputs.h"
#include "render/StateJson.h"
#include "render/Y4mStream.h"
#include "state/StandardDescriptors.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor-scope-render: %s\n", message.c_str());
  return 1;
}

// An answer to --help or --version counts only once it has left the tool: a write that failed
// (a full disk behind standard output, say) must not look like a shown text to a script.
int Answered() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return 0;
  }
  const int error = errno;
  return Fail(std::string("cannot write to standard output: ") + std::strerror(error));
}

// The tool prints its own messages only: Qt's notes about the environment (a missing runtime
// folder, say) mean nothing to a program that opens no window.
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// What Qt reads to fit a desktop's screens: scale factors, a font DPI, how to round the one from
// the other. A HiDPI session sets them for its programs, and they would reach a render made from
// its terminal: under a scale factor Qt's font engine leaves glyphs unhinted, and a font DPI
// becomes the PNG's resolution. The renderer has no screen; --scale alone sets its pixels.
constexpr const char* kScreenFitting[] = {"QT_SCALE_FACTOR",
                                          "QT_SCREEN_SCALE_FACTORS",
                                          "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                          "QT_FONT_DPI",
                                          "QT_ENABLE_HIGHDPI_SCALING",
                                          "QT_USE_PHYSICAL_DPI",
                                          "QT_DPI_ADJUSTMENT_POLICY",
                                          "QT_AUTO_SCREEN_SCALE_FACTOR",
                                          "QT_DEVICE_PIXEL_RATIO"};

// Stages the frame's picture, and its state when asked, under the given names.
std::optional<std::string> StageFrame(vscope::StagedOutputs& outputs, const std::string& png,
                                      const std::string* json, const vscope::ScopeState& state,
                                      const vscope::Surface& window) {
  const std::optional<std::string> bytes = vscope::EncodePng(window);
  if (!bytes) {
    return "cannot encode the picture as PNG";
  }
  if (auto error = outputs.Stage(png, *bytes)) {
    return error;
  }
  if (json != nullptr) {
    return outputs.Stage(*json, vscope::StateJson(state));
  }
  return std::nullopt;
}

// How far a render of every frame has come, for the message of a render stopped by a signal,
// which is made on another thread.
struct FramesWritten {
  std::atomic<uint64_t> first{0};
  std::atomic<uint64_t> count{0};

  std::string Note() const {
    const uint64_t n = count.load();
    if (n == 0) {
      return ", no frame written";
    }
    const uint64_t from = first.load();
    return ", frames " + std::to_string(from) + " to " + std::to_string(from + n - 1) + " written";
  }
};

// The names of frames `first` to `last` in the order they are written, pictures first (none
// for a video on standard output), then the states.
std::vector<std::string> FrameOutputNames(const vscope::RenderOptions& options, uint64_t first,
                                          uint64_t last) {
  std::vector<std::string> names;
  for (uint64_t k = first; options.pngNames && k <= last; ++k) {
    names.push_back(options.pngNames->Name(k));
  }
  for (uint64_t k = first; options.jsonNames && k <= last; ++k) {
    names.push_back(options.jsonNames->Name(k));
  }
  return names;
}

// Every name the render will write, where the frames to write are known before it starts.
std::vector<std::string> OutputNames(const vscope::RenderOptions& options,
                                     const vscope::ReplayInput& input) {
  std::vector<std::string> names;
  if (!options.everyFrame) {
    names.push_back(options.output);
    if (options.json) {
      names.push_back(*options.json);
    }
  } else if (input.last) {
    names = FrameOutputNames(options, input.first, *input.last);
  }
  if (options.measure && *options.measure != "-") {
    names.push_back(*options.measure);
  }
  return names;
}

// One frame: its picture and state staged, then renamed together.
int RenderOneFrame(const vscope::RenderOptions& options, vscope::ReplayInput input) {
  vscope::QtTextPainter text;
  uint64_t shown = 0;
  vscope::ReplayHooks hooks;
  hooks.afterPass = [&](uint64_t frame, std::optional<uint64_t>) { shown = frame; };
  const vscope::ReplayResult replay =
      vscope::Replay(std::move(input), options.settings, text, hooks);
  if (!replay.error.empty()) {
    return Fail(replay.error);
  }
  vscope::StagedOutputs outputs;
  const std::string* json = options.json ? &*options.json : nullptr;
  if (auto error = StageFrame(outputs, options.output, json, *replay.state, replay.window)) {
    return Fail(*error);
  }
  if (auto error = outputs.Commit()) {
    return Fail(*error);
  }
  if (options.measure) {
    vscope::MeasureOutput measure(*options.measure, options.measureFormat);
    measure.Add(shown, vscope::MeasureWindows(*replay.state));
    if (auto error = measure.Write()) {
      return Fail(*error);
    }
  }
  return 0;
}

// Every frame of the range: drawn one after another here, encoded on every core, and written
// in frame order, as numbered files or as one video on standard output.
int RenderEveryFrame(const vscope::RenderOptions& options, vscope::ReplayInput input,
                     FramesWritten& written) {
  std::unique_ptr<vscope::PictureSink> sink;
  if (options.videoToStdout) {
    if (isatty(STDOUT_FILENO)) {
      return Fail(
          "the video goes to standard output, which is a terminal: send it to a pipe "
          "or a file");
    }
    sink = std::make_unique<vscope::Y4mStream>(STDOUT_FILENO);
  } else {
    sink = std::make_unique<vscope::PngFrameFiles>(*options.pngNames);
  }
  vscope::QtTextPainter text;
  vscope::Progress progress(stderr);
  const uint64_t first = input.first;
  const std::optional<uint64_t> last = input.last;
  // A file whose length is learnt by rendering it has its frames' names checked as they come,
  // each before its frame is written (the others were checked before the render started).
  std::optional<vscope::OutputClashes> clashes;
  if (!last) {
    clashes.emplace(options.input);
  }
  std::optional<std::string> error;
  std::optional<vscope::MeasureOutput> measure;
  if (options.measure) {
    measure.emplace(*options.measure, options.measureFormat);
  }
  {
    vscope::FrameWriter writer(
        {.sink = sink.get(),
         .jsonNames = options.jsonNames,
         .workers = vscope::FrameWriter::WorkersForThisMachine(),
         .delivered =
             [&](uint64_t frame) {
               ++written.count;
               progress.Show(frame, last);
             },
         .measured = measure ? std::function([&](uint64_t frame, const vscope::Measurements& m) {
           measure->Add(frame, m);
         })
                             : nullptr});
    vscope::ReplayHooks hooks;
    // Until the first frame to write, the passes are the progress; then the written frames.
    hooks.afterPass = [&](uint64_t frame, std::optional<uint64_t>) {
      if (frame < first) {
        progress.Show(frame, last);
      }
    };
    hooks.onFrame = [&](uint64_t frame, const vscope::ScopeState& state,
                        const vscope::Surface& window) -> std::optional<std::string> {
      for (const std::string& name :
           clashes ? FrameOutputNames(options, frame, frame) : std::vector<std::string>{}) {
        if (auto clash = clashes->Add(name)) {
          return clash;
        }
      }
      return writer.Submit(frame, window,
                           options.jsonNames ? vscope::StateJson(state) : std::string(),
                           measure ? vscope::TakeMeasuredBuffer(state) : vscope::MeasuredBuffer{});
    };
    const vscope::ReplayResult replay =
        vscope::Replay(std::move(input), options.settings, text, hooks);
    error = replay.error.empty() ? writer.Finish() : std::optional(replay.error);
  }  // the writer's threads have ended: nothing else shows progress
  progress.End();
  if (!error && measure) {
    error = measure->Write();
  }
  return error ? Fail(*error) : 0;
}

}  // namespace

static int RenderMain(int argc, char** argv, const vscope::ClosedStandardDescriptors& closed) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const vscope::ParsedOptions parsed = vscope::ParseRenderOptions(args);
  if (!parsed.error.empty()) {
    return Fail(parsed.error + "\nTry 'vantor-scope-render --help'.");
  }
  const vscope::RenderOptions& options = parsed.options;
  if (options.help) {
    std::fputs(std::string(vscope::RenderUsage()).c_str(), stdout);
    return Answered();
  }
  if (options.version) {
    std::printf("vantor-scope-render %s\n", VS_VERSION);
    return Answered();
  }
  if (options.videoToStdout && closed.output) {
    return Fail("the video goes to standard output, which is closed: send it to a pipe or a file");
  }

  // Before any other thread starts, so that every thread inherits the blocked signals.
  FramesWritten written;
  const vscope::SignalGuard guard(
      options.everyFrame ? std::function<std::string()>([&written] { return written.Note(); })
                         : nullptr);

  std::string error;
  std::optional<vscope::ReplayInput> input =
      vscope::OpenReplayInput(options.input, options.conversion, options.settings, error);
  if (!input) {
    return Fail(error);
  }
  if (auto clash = vscope::FindOutputClash(options.input, OutputNames(options, *input))) {
    return Fail(*clash);
  }

  // Text needs Qt's font engine but no display: the offscreen platform, whatever the
  // environment names, so that a display that cannot be opened never stops a render, and none
  // of a desktop's screen fitting. Qt sees none of our arguments.
  qInstallMessageHandler(DropQtMessage);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* name : kScreenFitting) {
    qunsetenv(name);
  }
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  if (!options.everyFrame) {
    return RenderOneFrame(options, std::move(*input));
  }
  written.first = input->first;
  return RenderEveryFrame(options, std::move(*input), written);
}

// No exception leaves the tool: whatever fails ends in one line and a failed exit.
int main(int argc, char** argv) {
  // Before anything makes a descriptor: the signal and wake-up descriptors would otherwise
  // take a closed standard output's number, and the video would go into them.
  const vscope::ClosedStandardDescriptors closed = vscope::OpenClosedStandardDescriptors();
  try {
    return RenderMain(argc, argv, closed);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& error) {
    return Fail(error.what());
  } catch (...) {
    return Fail("an unknown error");
  }
}
