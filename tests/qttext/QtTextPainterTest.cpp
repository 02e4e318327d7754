/*
 * Tests that QtTextPainter draws text on a Surface in one flat colour, inside its measured cell,
 * at device resolution when the surface is scaled, and clipped at the surface's edges. Each test
 * first calls App for the shared offscreen application, then paints and scans every pixel with
 * FindInk, which sorts pixels into background, text colour and anything else.
 */
#include "app/text/QtTextPainter.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>

#include "display/Surface.h"

namespace vscope {
namespace {

// One application serves the whole process and is built on the first call. The platform defaults
// to offscreen only when QT_QPA_PLATFORM is unset or empty, and it has to be set before the
// application is constructed.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "vscope_tests_qttext";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  static QGuiApplication app(argc, argv);
  return app;
}

struct Ink {
  // The box starts empty, with left and top far past any pixel and right and bottom at -1, so the
  // first ink pixel sets all four. Right and bottom end one past the last ink pixel.
  int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int32_t pixels = 0;
  int32_t foreign = 0;  // neither background nor the text colour
};

Ink FindInk(const Surface& s, Rgb background, Rgb colour) {
  Ink ink;
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) {
      const Rgb p = s.Pixel(x, y);
      if (p == background) {
        continue;
      }
      // A pixel blended between the two colours counts as foreign, which is how smoothing would
      // show.
      if (p != colour) {
        ++ink.foreign;
        continue;
      }
      ++ink.pixels;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

TEST(QtTextPainter, DrawsUnsmoothedGlyphsInTheColourInsideTheTextCell) {
  App();
  QtTextPainter painter;
  // QFontInfo reports the font actually matched, not the one asked for, so this checks what will
  // really be drawn.
  EXPECT_EQ(QFontInfo(painter.Font()).family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(QFontInfo(painter.Font()).pixelSize(), 11);

  for (const Rgb colour : {Black, Yellow}) {
    Surface s(120, 40);
    s.SetPenColor(PlotBackColor);
    s.SetBrushColor(PlotBackColor);
    s.Rectangle(0, 0, 120, 40);
    s.SetTextPainter(&painter);
    s.SetBrushStyle(BrushStyle::Clear);
    s.SetFontColor(colour);
    s.TextOut(30, 10, "-6.5k");

    const TextExtent cell = painter.Measure("-6.5k");
    const Ink ink = FindInk(s, PlotBackColor, colour);
    EXPECT_GT(ink.pixels, 20);
    EXPECT_EQ(ink.foreign, 0) << "antialiased or alpha-carrying pixels";
    EXPECT_GE(ink.left, 30);
    EXPECT_LE(ink.right, 30 + cell.width + 1);
    // Digits stand on the baseline: ink starts below the cell's top and ends above its bottom.
    EXPECT_GT(ink.top, 10);
    EXPECT_LT(ink.top, 10 + 5);
    EXPECT_LE(ink.bottom, 10 + cell.height);
    EXPECT_GE(cell.height, 11);
    EXPECT_LE(cell.height, 16);
  }
}

// On a scaled surface the text comes from a font of the scaled size, drawn where the 100 % text
// stands: not the 100 % glyphs blown up, whose ink would come in whole blocks of pixels.
TEST(QtTextPainter, ScaledTextIsDrawnAtTheDeviceResolution) {
  App();
  QtTextPainter painter;
  const TextExtent at100 = painter.Measure("-6.5k");
  for (const double scale : {1.5, 2.0}) {
    Surface s;
    s.SetScale(scale);
    s.Resize(120, 40);
    s.SetTextPainter(&painter);
    s.SetBrushStyle(BrushStyle::Clear);
    s.SetFontColor(Black);
    s.FillAll(White);
    s.TextOut(30, 10, "-6.5k");
    const TextExtent cell = painter.MeasureAt(scale, "-6.5k");
    // Height must follow the scale within 2 pixels: if the 100 % cell were 14 high, at 1.5 it must
    // measure 19 to 23.
    EXPECT_NEAR(cell.height, at100.height * scale, 2.0) << scale;
    EXPECT_NEAR(cell.width, at100.width * scale, at100.width * 0.25) << scale;
    const Ink ink = FindInk(s, White, Black);
    EXPECT_EQ(ink.foreign, 0) << scale;
    EXPECT_GE(ink.left, s.DeviceX(30)) << scale;
    EXPECT_GT(ink.top, s.DeviceY(10)) << scale;
    EXPECT_LE(ink.bottom, s.DeviceY(10) + cell.height) << scale;
    if (scale == 2.0) {
      int lone = 0;  // ink pixels whose 2 x 2 block is not all ink
      for (int32_t y = 0; y + 1 < s.Height(); y += 2) {
        for (int32_t x = 0; x + 1 < s.Width(); x += 2) {
          const int inked = (s.Pixel(x, y) == Black) + (s.Pixel(x + 1, y) == Black) +
                            (s.Pixel(x, y + 1) == Black) + (s.Pixel(x + 1, y + 1) == Black);
          // inked % 4 is 0 for a block with no ink or all four pixels inked, so only partly inked
          // blocks add to the count. A 100 % glyph doubled in size would ink whole blocks only.
          lone += inked % 4;
        }
      }
      EXPECT_GT(lone, 0) << "the glyphs are blown up";
    }
  }
}

TEST(QtTextPainter, TextOffTheSurfaceIsClipped) {
  App();
  QtTextPainter painter;
  Surface s(10, 10);
  s.SetTextPainter(&painter);
  s.SetBrushStyle(BrushStyle::Clear);
  s.SetFontColor(White);
  // Both strings run past the 10 x 10 surface. Drawing them must still leave some ink and no stray
  // colours.
  s.TextOut(-4, -6, "Frequency [kHz]");
  s.TextOut(8, 8, "0");
  const Ink ink = FindInk(s, Black, White);
  EXPECT_GT(ink.pixels, 0);
  EXPECT_EQ(ink.foreign, 0);
}

}  // namespace
}  // namespace vscope
