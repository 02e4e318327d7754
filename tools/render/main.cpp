// vantor-scope-render: plays an audio file through the scope and writes the picture of the main
// window's client area after a chosen frame, or after every frame of a range, and optionally
// the scope state as JSON.

#include <QGuiApplication>
#include <atomic>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/text/QtTextPainter.h"
#include "render/OutputClash.h"
#include "render/PngEncoding.h"
#include "render/Progress.h"
#include "render/QuickPng.h"
#include "render/RenderOptions.h"
#include "render/Replay.h"
#include "render/SignalGuard.h"
#include "render/StagedOutputs.h"
#include "render/StateJson.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor-scope-render: %s\n", message.c_str());
  return 1;
}

// The tool prints its own messages only: Qt's notes about the environment (a missing runtime
// folder, say) mean nothing to a program that opens no window.
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Stages the frame's picture, and its state when asked, under the given names. One picture is
// written as it always was; every frame of a recording is encoded for speed.
std::optional<std::string> StageFrame(vscope::StagedOutputs& outputs, const std::string& png,
                                      const std::string* json, const vscope::ScopeState& state,
                                      const vscope::Surface& window, bool quick) {
  const std::optional<std::string> bytes =
      quick ? vscope::EncodePngQuickly(window) : vscope::EncodePng(window);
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

// Every name the render will write, pictures first, then the states.
std::vector<std::string> OutputNames(const vscope::RenderOptions& options,
                                     const vscope::ReplayInput& input) {
  if (!options.everyFrame) {
    std::vector<std::string> names{options.output};
    if (options.json) {
      names.push_back(*options.json);
    }
    return names;
  }
  std::vector<std::string> names;
  for (uint64_t k = input.first; k <= input.last; ++k) {
    names.push_back(options.pngNames->Name(k));
  }
  for (uint64_t k = input.first; options.jsonNames && k <= input.last; ++k) {
    names.push_back(options.jsonNames->Name(k));
  }
  return names;
}

// One frame, or (--frames) every frame of the range, each written and renamed as it is drawn.
int Render(const vscope::RenderOptions& options, vscope::ReplayInput input,
           FramesWritten& written) {
  vscope::QtTextPainter text;
  if (!options.everyFrame) {
    const vscope::ReplayResult replay = vscope::Replay(std::move(input), options.settings, text);
    if (!replay.error.empty()) {
      return Fail(replay.error);
    }
    vscope::StagedOutputs outputs;
    const std::string* json = options.json ? &*options.json : nullptr;
    if (auto error =
            StageFrame(outputs, options.output, json, *replay.state, replay.window, false)) {
      return Fail(*error);
    }
    if (auto error = outputs.Commit()) {
      return Fail(*error);
    }
    return 0;
  }
  vscope::Progress progress(stderr);
  vscope::ReplayHooks hooks;
  hooks.afterPass = [&](uint64_t frame, uint64_t last) { progress.Show(frame, last); };
  hooks.onFrame = [&](uint64_t frame, const vscope::ScopeState& state,
                      const vscope::Surface& window) -> std::optional<std::string> {
    vscope::StagedOutputs outputs;
    const std::string json = options.jsonNames ? options.jsonNames->Name(frame) : std::string();
    if (auto error = StageFrame(outputs, options.pngNames->Name(frame),
                                options.jsonNames ? &json : nullptr, state, window, true)) {
      return error;
    }
    if (auto error = outputs.Commit()) {
      return error;
    }
    ++written.count;
    return std::nullopt;
  };
  const vscope::ReplayResult replay =
      vscope::Replay(std::move(input), options.settings, text, hooks);
  progress.End();
  return replay.error.empty() ? 0 : Fail(replay.error);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const vscope::ParsedOptions parsed = vscope::ParseRenderOptions(args);
  if (!parsed.error.empty()) {
    return Fail(parsed.error + "\nTry 'vantor-scope-render --help'.");
  }
  const vscope::RenderOptions& options = parsed.options;
  if (options.help) {
    std::fputs(std::string(vscope::RenderUsage()).c_str(), stdout);
    return 0;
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
  // environment names, so that a display that cannot be opened never stops a render. Qt sees
  // none of our arguments.
  qInstallMessageHandler(DropQtMessage);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  written.first = input->first;
  return Render(options, std::move(*input), written);
}
