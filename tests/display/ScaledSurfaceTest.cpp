// A surface at a scale other than 1: logical coordinates in, device pixels out, every line one
// whole width along its length, and a frame that mends only what its traces covered showing
// the same pixels as a whole redraw.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PlotFixture.h"
#include "display/ClientPaint.h"
#include "display/FramePipeline.h"
#include "display/Surface.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

constexpr Rgb kPen = Yellow;

int CountPen(const Surface& s, int x0, int y0, int dx, int dy, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    count += s.Pixel(x0 + i * dx, y0 + i * dy) == kPen ? 1 : 0;
  }
  return count;
}

class ScaledSurface : public ::testing::TestWithParam<double> {
 protected:
  // The device edge of a logical one: the nearest, halves up.
  int D(int v) const {
    const double exact = v * GetParam();
    const int edge = nearest(exact);
    return edge - exact == -0.5 ? edge + 1 : edge;
  }
  int Width() const { return std::max(1, nearest(GetParam())); }
};

TEST_P(ScaledSurface, LinesAndOutlinesAreOneWholeWidthEverywhere) {
  Surface s;
  s.SetScale(GetParam());
  s.Resize(60, 60);
  ASSERT_EQ(s.Width(), D(60));
  ASSERT_EQ(s.LineWidth(), Width());
  s.SetPenColor(kPen);
  // A shallow and a steep trace segment, either way: every device column (row) they cross
  // holds exactly LineWidth pen pixels, and the end point's column (row) none.
  s.MoveTo(2, 30);
  s.LineTo(41, 17);
  for (int x = D(2); x < D(41); ++x) {
    ASSERT_EQ(CountPen(s, x, 0, 0, 1, s.Height()), Width()) << "column " << x;
  }
  EXPECT_EQ(CountPen(s, D(41), 0, 0, 1, s.Height()), 0);
  s.FillAll(Black);
  s.MoveTo(50, 55);
  s.LineTo(43, 4);
  for (int y = D(55); y > D(4); --y) {
    ASSERT_EQ(CountPen(s, 0, y, 1, 0, s.Width()), Width()) << "row " << y;
  }
  // A rectangle lies between the device edges of its logical edges, its outline inside them.
  s.FillAll(Black);
  s.SetBrushColor(Lime);
  s.Rectangle(5, 7, 21, 40);
  const int middleX = D(13), middleY = D(20);
  EXPECT_EQ(CountPen(s, D(5), middleY, 1, 0, D(21) - D(5)), 2 * Width());
  EXPECT_EQ(CountPen(s, middleX, D(7), 0, 1, D(40) - D(7)), 2 * Width());
  EXPECT_EQ(s.Pixel(D(5) - 1, middleY), Black);
  EXPECT_EQ(s.Pixel(D(21), middleY), Black);
  EXPECT_EQ(s.Pixel(D(21) - 1, middleY), kPen);
  EXPECT_EQ(s.Pixel(middleX, middleY), Lime);
}

TEST_P(ScaledSurface, FramesMendingTheirTracesShowWhatAWholeRedrawShows) {
  testing::PlotFixture mended;
  testing::PlotFixture whole;
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> noise(-32768, 32767);
  const CheckBoxStates boxes{};
  for (testing::PlotFixture* f : {&mended, &whole}) {
    f->window.SetScale(GetParam());
    f->window.Resize(731, 533);
    PaintClientArea(*f->s, f->window, 165, boxes);
    ASSERT_TRUE(f->s->TimeBitmap.IsPlaced());
  }
  for (int frame = 0; frame < 4; ++frame) {
    const double period = 20.0 + 13.0 * frame;
    for (size_t p = 0; p < WindowLength; ++p) {
      const auto a = static_cast<int16_t>(
          nearest(9000.0 * std::sin(static_cast<double>(p) / period) + noise(random) / 6.0));
      const auto b = static_cast<int16_t>(noise(random) / (frame + 2));
      mended.s->Ch1Samples[p] = whole.s->Ch1Samples[p] = a;
      mended.s->Ch2Samples[p] = whole.s->Ch2Samples[p] = b;
    }
    // A plot whose content is unknown is drawn whole.
    whole.s->TimeDamage.holds = PlotDamage::Holds::Unknown;
    whole.s->FreqDamage.holds = PlotDamage::Holds::Unknown;
    ProcessFrame(*mended.s, mended.window, boxes);
    ProcessFrame(*whole.s, whole.window, boxes);
    ASSERT_EQ(mended.s->TimeDamage.holds, PlotDamage::Holds::Traces);
    for (int32_t y = 0; y < whole.window.Height(); ++y) {
      for (int32_t x = 0; x < whole.window.Width(); ++x) {
        ASSERT_EQ(mended.window.Pixel(x, y), whole.window.Pixel(x, y))
            << "frame " << frame << " at " << x << ", " << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledSurface, ::testing::Values(1.25, 1.5, 2.0, 2.5, 3.0),
                         [](const auto& param) {
                           return "Percent" + std::to_string(nearest(param.param * 100));
                         });

}  // namespace
}  // namespace vscope
