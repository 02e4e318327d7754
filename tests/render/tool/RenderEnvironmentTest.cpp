// The renderer's picture does not depend on what a desktop session leaves in the environment for
// Qt: a HiDPI session sets a scale factor or a font DPI for its programs, and a render made from
// its terminal must still hold the bytes of one made anywhere else. Each setting is rendered at
// 100 %, 150 % and 200 % and compared with a render whose environment holds no Qt variable.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

struct EnvironmentCase {
  const char* label;
  std::vector<std::pair<const char*, const char*>> variables;
};
void PrintTo(const EnvironmentCase& c, std::ostream* os) {
  *os << c.label;
}

const char* const kScales[] = {"1", "1.5", "2"};

// The input every render plays, written once for the whole suite.
const fs::path& Input() {
  static const TempDir dir;
  static const fs::path wav = [] {
    const fs::path path = dir.path() / "in.wav";
    WriteStereoWav(path, 44100, ToneFrames(4 * 4410, {40, 10000, 500}, {20, 5000, -200}));
    return path;
  }();
  return wav;
}

// The PNG's bytes of frame 3 at `scale`, rendered in `env`.
QByteArray Render(const char* scale, const QProcessEnvironment& env) {
  const TempDir out;
  const fs::path png = out.path() / "out.png";
  const ToolRun run =
      RunRenderTool({"--frame", "3", "--scale", scale, Arg(Input()), Arg(png)}, env);
  EXPECT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  QFile file(Arg(png));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray& CleanRender(const char* scale) {
  static std::map<std::string, QByteArray> renders;
  auto [at, added] = renders.try_emplace(scale);
  if (added) {
    at->second = Render(scale, EnvironmentWithoutQt());
  }
  return at->second;
}

int DifferingPixels(const QByteArray& a, const QByteArray& b) {
  const QImage one = QImage::fromData(a).convertToFormat(QImage::Format_RGB32);
  const QImage two = QImage::fromData(b).convertToFormat(QImage::Format_RGB32);
  if (one.size() != two.size()) {
    return -1;
  }
  int differing = 0;
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      differing += one.pixel(x, y) != two.pixel(x, y) ? 1 : 0;
    }
  }
  return differing;
}

class RenderEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(RenderEnvironment, LeavesEveryByteOfThePictureAsInAPlainEnvironment) {
  QProcessEnvironment env = EnvironmentWithoutQt();
  for (const auto& [name, value] : GetParam().variables) {
    env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
  }
  for (const char* scale : kScales) {
    const QByteArray& clean = CleanRender(scale);
    ASSERT_FALSE(clean.isEmpty());
    const QByteArray picture = Render(scale, env);
    EXPECT_TRUE(picture == clean) << "at --scale " << scale << ", "
                                  << DifferingPixels(picture, clean) << " pixels differ";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderEnvironment,
    ::testing::Values(
        EnvironmentCase{"ScaleFactor2", {{"QT_SCALE_FACTOR", "2"}}},
        EnvironmentCase{"ScaleFactor125", {{"QT_SCALE_FACTOR", "1.25"}}},
        EnvironmentCase{"ScaleFactor15Rounded",
                        {{"QT_SCALE_FACTOR", "1.5"}, {"QT_SCALE_FACTOR_ROUNDING_POLICY", "Round"}}},
        EnvironmentCase{"ScreenScaleFactors", {{"QT_SCREEN_SCALE_FACTORS", "2"}}},
        EnvironmentCase{"FontDpi192", {{"QT_FONT_DPI", "192"}}},
        EnvironmentCase{"FontDpi144WithoutScaling",
                        {{"QT_FONT_DPI", "144"}, {"QT_ENABLE_HIGHDPI_SCALING", "0"}}},
        EnvironmentCase{"ScalingOff", {{"QT_ENABLE_HIGHDPI_SCALING", "0"}}},
        EnvironmentCase{"PhysicalDpi", {{"QT_USE_PHYSICAL_DPI", "1"}}},
        EnvironmentCase{"OldAutoScaleAndPixelRatio",
                        {{"QT_AUTO_SCREEN_SCALE_FACTOR", "1"}, {"QT_DEVICE_PIXEL_RATIO", "2"}}},
        EnvironmentCase{"X11Platform", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":99999"}}},
        EnvironmentCase{"WaylandPlatform", {{"QT_QPA_PLATFORM", "wayland"}}}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope::testing
