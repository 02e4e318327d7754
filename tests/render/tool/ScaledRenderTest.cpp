// The renderer for a screen scaled to 125 %, 150 %, 200 % ...: the 100 % picture made with that
// many device pixels. Pinned on seeded inputs like the renders at 100 %, and the time plot's
// grid walked pixel by pixel, since an uneven line is what a blown-up picture shows.

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "ToolRun.h"
#include "display/Colors.h"
#include "state/Rounding.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

// Writes a seeded recording of `buffers` 100 ms buffers at 44100 Hz.
void WriteSeeded(const fs::path& path, uint32_t seed, size_t buffers) {
  WriteFile(
      path,
      WavBuilder().Riff().Fmt({.rate = 44100}).Data(SeededFrames(seed, buffers * 4410)).Bytes());
}

struct ScaledPin {
  const char* label;
  uint32_t seed;
  QStringList options;
  QSize size;
  const char* pngSha256;
};
void PrintTo(const ScaledPin& c, std::ostream* os) {
  *os << c.label;
}

class ScaledRenderPin : public ::testing::TestWithParam<ScaledPin> {
 protected:
  TempDir dir;
};

TEST_P(ScaledRenderPin, KeepsEveryByteOfThePicture) {
  const ScaledPin& c = GetParam();
  WriteSeeded(dir.path() / "in.wav", c.seed, 6);
  QStringList args = c.options;
  args << Arg(dir.path() / "in.wav") << Arg(dir.path() / "out.png");
  const ToolRun run = RunRenderTool(args);
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  EXPECT_EQ(QImage(Arg(dir.path() / "out.png")).size(), c.size);
  EXPECT_EQ(Sha256(dir.path() / "out.png").toStdString(), c.pngSha256);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaledRenderPin,
    ::testing::Values(ScaledPin{"Double",
                                1,
                                {"--scale", "2"},
                                {1388, 1016},
                                "99e4078ddef61b491b998d9b481f81b54b318481a8452b63c3895fbd2891d1d6"},
                      ScaledPin{"HalfAgainWithScalesAndSync",
                                2,
                                {"--scale", "1.5", "--sync", "1,2", "--time-base", "3", "--span",
                                 "2", "--frame", "4"},
                                {1041, 762},
                                "43ca4efb04cb3d1f255a62392c070c34c34fd7ee9fb2edb5f346fbf8ac2af1aa"},
                      ScaledPin{
                          "QuarterMoreOneChannelEachLargerWindow",
                          3,
                          {"--scale", "1.25", "--size", "801x600", "--time-channels", "2",
                           "--spectrum-channels", "1", "--time-amp", "3"},
                          {1001, 750},
                          "65cd842a0289a2dc688831dbed69ec091455dfd135a8575f0f6110e5bed056c3"}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(ScaledRender, ScaleOneIsTheRenderWithoutIt) {
  TempDir dir;
  WriteSeeded(dir.path() / "in.wav", 4, 3);
  const QStringList common = {"--size", "800x600", "--time-base", "3", Arg(dir.path() / "in.wav")};
  ASSERT_EQ(RunRenderTool(common + QStringList{Arg(dir.path() / "plain.png")}).exitCode, 0);
  ASSERT_EQ(
      RunRenderTool(QStringList{"--scale", "1"} + common + QStringList{Arg(dir.path() / "one.png")})
          .exitCode,
      0);
  EXPECT_EQ(Sha256(dir.path() / "one.png"), Sha256(dir.path() / "plain.png"));
}

// The time plot's dotted grid at a scale: each line LineWidth device pixels wide at every point
// of its length, on the device cells of its logical pixels, 3 logical pixels on and 3 off.
class ScaledGrid : public ::testing::TestWithParam<double> {
 protected:
  // The device edge of a logical one: the nearest, halves up.
  int D(int64_t logical) const {
    const double exact = static_cast<double>(logical) * scale;
    const int edge = nearest(exact);
    return edge - exact == -0.5 ? edge + 1 : edge;
  }
  bool Is(int x, int y, Rgb colour) const { return (picture.pixel(x, y) & 0xFFFFFFu) == colour; }
  // Where a line drawn across this one lies, which wins there.
  static bool Within(int v, const std::vector<int>& starts, int width) {
    return std::any_of(starts.begin(), starts.end(),
                       [&](int s) { return v >= s && v < s + width; });
  }

  double scale = GetParam();
  int width = std::max(1, nearest(GetParam()));
  QImage picture;
};

TEST_P(ScaledGrid, EveryLineIsOneWidthAlongItsLengthAndKeepsItsRhythm) {
  TempDir dir;
  WriteSeeded(dir.path() / "in.wav", 5, 2);
  const ToolRun run =
      RunRenderTool({"--scale", QString::number(scale), "--size", "733x541", "--time-channels",
                     "none", Arg(dir.path() / "in.wav"), Arg(dir.path() / "out.png"), "--json",
                     Arg(dir.path() / "state.json")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  picture = QImage(Arg(dir.path() / "out.png")).convertToFormat(QImage::Format_RGB32);
  const QJsonObject state = ReadJson(dir.path() / "state.json");
  const QJsonArray rect = state["TimeRect"].toArray();  // left, right, top, bottom
  const int l = rect[0].toInt(), r = rect[1].toInt(), t = rect[2].toInt(), b = rect[3].toInt();
  ASSERT_GT(r, l);
  const int w = r - l, h = b - t;
  ASSERT_EQ(picture.width(), D(733));

  std::vector<int> columns, rows;
  for (int i = 1; i <= 9; ++i) {
    columns.push_back(D(l + (w * i) / 10));
  }
  for (const char* key : {"TimeHalfY", "TimeQuarterY", "TimeThreeQuarterY"}) {
    rows.push_back(D(t + state[key].toInt()));
  }
  int wrong = 0;
  auto check = [&](bool ok, const char* what, int x, int y) {
    if (!ok && wrong++ < 5) {
      ADD_FAILURE() << what << " at " << x << ", " << y;
    }
  };
  // Vertical lines: the horizontal ones are drawn later and win where they cross.
  for (const int c : columns) {
    for (int logical = 0; logical < h; ++logical) {
      const Rgb expected = logical % 6 < 3 ? Silver : PlotBackColor;
      for (int y = D(t + logical); y < D(t + logical + 1); ++y) {
        if (Within(y, rows, width)) {
          continue;
        }
        for (int across = 0; across < width; ++across) {
          check(Is(c + across, y, expected), "vertical line", c + across, y);
        }
        check(!Is(c - 1, y, Silver) && !Is(c + width, y, Silver), "vertical line's edge", c, y);
      }
    }
  }
  for (const int row : rows) {
    for (int logical = 0; logical < w; ++logical) {
      const Rgb expected = logical % 6 < 3 ? Silver : PlotBackColor;
      for (int x = D(l + logical); x < D(l + logical + 1); ++x) {
        for (int across = 0; across < width; ++across) {
          check(Is(x, row + across, expected), "horizontal line", x, row + across);
        }
        if (!Within(x, columns, width)) {
          check(!Is(x, row - 1, Silver) && !Is(x, row + width, Silver), "horizontal line's edge", x,
                row);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGrid, ::testing::Values(1.25, 1.5, 1.75, 2.0, 3.0),
                         [](const auto& param) {
                           return "Percent" + std::to_string(nearest(param.param * 100));
                         });

}  // namespace
}  // namespace vscope::testing
