#include "display/PlotBevel.h"

#include <gtest/gtest.h>

#include <utility>

namespace vscope {
namespace {

// A plot with room for all steps; in the start window the top and right steps of the time plot
// run off the client area.
constexpr int32_t L = 40, R = 200, T = 30, B = 120;
constexpr PlotRect kRect{L, R, T, B};
constexpr Rgb kBack = MakeRgb(1, 2, 3);

Surface Window() {
  Surface s(300, 200);
  s.SetBrushColor(kBack);
  s.SetPenColor(kBack);
  s.Rectangle(0, 0, 300, 200);
  return s;
}

struct BevelPixel {
  int32_t x, y;
  Rgb colour;
};

TEST(PlotBevel, ShadesFromTheInnerStepOutAndLaterSidesOverdrawEarlierOnes) {
  Surface window = Window();
  PlotBevel(window, kRect, BevelLeftSide::Full);
  const BevelPixel expected[] = {
      {L - 1, T - 1, Grey(154)},     // innermost corner
      {L + 100, T - 16, Grey(214)},  // outermost top step
      {R + 16, T + 50, Grey(214)},   // outermost right step
      {R + 1, B + 2, Grey(158)},     // the right side runs 3 rows past the bottom step...
      {R + 16, B + 16, Grey(214)},   // ...and the bottom steps only overdraw it up to R + i - 1
      {R + 16, B + 18, Grey(222)},   // (bottom step 18)
      {L + 100, B + 25, Grey(250)},  // outermost bottom step
      {L - 25, B + 24, Grey(250)},   // outermost left step
      {L - 25, T - 25, Grey(250)},   // the left side rises above the top side
      {L - 17, T - 17, Grey(218)},   // (left step 17)
  };
  for (const auto& p : expected) {
    EXPECT_EQ(window.Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
  }
  // Nothing beyond the steps or inside the plot; the bottom steps leave out their end pixels.
  for (const auto& [x, y] : {std::pair{L - 26, B},
                             {L, T},
                             {R + 17, T},
                             {L, B + 26},
                             {L - 25, B + 25 + 1},
                             {R + 25, B + 25}}) {
    EXPECT_EQ(window.Pixel(x, y), kBack) << x << ", " << y;
  }
  EXPECT_EQ(window.PenColor(), Grey(250));
}

TEST(PlotBevel, SpectrumLeftSideStopsAtTheTopSide) {
  Surface window = Window();
  PlotBevel(window, kRect, BevelLeftSide::BelowTopSide);
  EXPECT_EQ(window.Pixel(L - 17, T - 17), kBack);
  EXPECT_EQ(window.Pixel(L - 25, T - 17), kBack);
  EXPECT_EQ(window.Pixel(L - 17, T - 16), Grey(218));
  EXPECT_EQ(window.Pixel(L - 25, T - 16), Grey(250));
  EXPECT_EQ(window.Pixel(L - 16, T - 16), Grey(214));
}

}  // namespace
}  // namespace vscope
