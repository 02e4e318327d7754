// vantor-scope-render: plays a WAV file through the scope and writes the picture of the main
// window's client area after a chosen frame, and optionally the scope state as JSON.

#include <QGuiApplication>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/text/QtTextPainter.h"
#include "render/PngEncoding.h"
#include "render/RenderOptions.h"
#include "render/Replay.h"
#include "render/StagedOutputs.h"
#include "render/StateJson.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "vantor-scope-render: %s\n", message.c_str());
  return 1;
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

  // Text needs Qt's font engine but no display. Qt sees none of our arguments.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);

  vscope::QtTextPainter text;
  const vscope::ReplayResult replay = vscope::ReplayWavFile(options.input, options.settings, text);
  if (!replay.error.empty()) {
    return Fail(replay.error);
  }

  const std::optional<std::string> png = vscope::EncodePng(replay.window);
  if (!png) {
    return Fail("cannot encode the picture as PNG");
  }
  vscope::StagedOutputs outputs;
  if (auto error = outputs.Stage(options.output, *png)) {
    return Fail(*error);
  }
  if (options.json) {
    if (auto error = outputs.Stage(*options.json, vscope::StateJson(*replay.state))) {
      return Fail(*error);
    }
  }
  if (auto error = outputs.Commit()) {
    return Fail(*error);
  }
  return 0;
}
