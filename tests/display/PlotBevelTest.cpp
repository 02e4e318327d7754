#include "display/PlotBevel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "state/Rounding.h"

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

// At any scale each step covers the device cells of its logical pixels: the grey runs from the
// plot out without a stripe of background between two steps, and spills over neither the plot
// nor the background beyond the outermost step.
class ScaledPlotBevel : public ::testing::TestWithParam<double> {};

TEST_P(ScaledPlotBevel, EveryStepFillsItsLogicalPixelsDeviceCells) {
  Surface window;
  window.SetScale(GetParam());
  window.Resize(300, 200);
  window.FillAll(kBack);
  PlotBevel(window, kRect, BevelLeftSide::Full);
  int wrong = 0;
  // Across one side at logical `along`: steps 1..steps at logical coordinates from + i * out.
  auto walk = [&](const char* side, bool acrossX, int32_t along, int32_t from, int32_t out,
                  int32_t steps) {
    const int32_t at = acrossX ? window.DeviceY(along) : window.DeviceX(along);
    auto edge = [&](int32_t logical) {
      return acrossX ? window.DeviceX(logical) : window.DeviceY(logical);
    };
    auto pixel = [&](int32_t v) { return acrossX ? window.Pixel(v, at) : window.Pixel(at, v); };
    for (int32_t i = 0; i <= steps + 1; ++i) {
      const int32_t logical = from + i * out;
      const Rgb want = i == 0 || i > steps ? kBack : Grey(static_cast<uint8_t>(150 + 4 * i));
      for (int32_t v = edge(logical); v < edge(logical + 1); ++v) {
        if (pixel(v) != want && wrong++ < 5) {
          ADD_FAILURE() << side << " step " << i << ": device " << v << " is " << std::hex
                        << pixel(v) << ", not " << want;
        }
      }
    }
  };
  walk("top", false, L + 80, T, -1, 16);
  walk("right", true, T + 40, R, 1, 16);
  walk("bottom", false, L + 80, B, 1, 25);
  walk("left", true, T + 40, L, -1, 25);
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPlotBevel,
                         ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 3.25,
                                           3.5, 3.75, 4.0),
                         [](const auto& param) {
                           return "Percent" + std::to_string(nearest(param.param * 100));
                         });

}  // namespace
}  // namespace vscope
