#include "display/SpectrumPlot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/AxisLabels.h"
#include "display/Colors.h"
#include "display/PlotBevel.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

void Line(Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  s.MoveTo(x1, y1);
  s.LineTo(x2, y2);
}

// Pixels per magnitude unit for a plot of height h; 0 for an amplitude that was never set.
float FreqYScaleFor(int32_t h, int32_t freqAmpPercent) {
  if (freqAmpPercent <= 0) {
    return 0.0f;
  }
  return static_cast<float>(h * 100.0 / (freqAmpPercent * 32767.0));
}

bool StepShown(int32_t i, int32_t minLevel, int32_t maxLevel) {
  const int32_t level = DbLevel(i);
  return minLevel <= level && level <= maxLevel;
}

void DrawTrace(ScopeState& s, const std::array<float, SpectrumLength>& magnitudes, float scale,
               Rgb colour) {
  const int32_t h = s.FreqRect.bottom - s.FreqRect.top;
  // Bins above FftBins hold nothing of the current run: an earlier run at another rate may
  // have left its spectrum there.
  const int32_t lastBin = std::min(s.FftBins, SpectrumLength - 1);
  const double xPerBin = BinWidthHz * s.FreqXScale;
  Surface& bitmap = s.FreqBitmap;
  bitmap.SetPenColor(colour);
  bitmap.SetPenStyle(PenStyle::Solid);
  for (int32_t k = 0; k <= s.HarmonicsShown; ++k) {
    const double magnitude = k <= lastBin ? magnitudes[static_cast<size_t>(k)] : 0.0f;
    int32_t y = h - nearest(static_cast<double>(scale) * magnitude);
    if (y <= 0) {
      y = 1;
    }
    const int32_t x = nearest(xPerBin * k);
    if (k == 0) {
      bitmap.MoveTo(x, y);
    } else {
      bitmap.LineTo(x, y);
    }
  }
}

PlotDamage::GridKey GridKey(const ScopeState& s) {
  return PlotGridKey(s.FreqBitmap, s.FreqRect.right - s.FreqRect.left,
                     s.FreqRect.bottom - s.FreqRect.top, {s.FreqAmpPercent, 0, 0, 0});
}

// The dotted dB and frequency grid on `target`, which shows the bitmap's pixels from
// (left, top) on.
void DrawGrid(const ScopeState& s, Surface& target, int32_t left, int32_t top) {
  const int32_t w = s.FreqRect.right - s.FreqRect.left;
  const int32_t h = s.FreqRect.bottom - s.FreqRect.top;
  target.SetBrushColor(PlotBackColor);
  target.SetPenColor(Silver);
  target.SetPenStyle(PenStyle::Dotted);
  const int32_t maxLevel = MaxLevel(s.FreqAmpPercent);
  const int32_t minLevel = MinLevel(maxLevel);
  for (int32_t i = 0; i < DbSteps; ++i) {
    if (StepShown(i, minLevel, maxLevel)) {
      const int32_t y = h - nearest(DbLevel(i) * static_cast<double>(s.FreqYScale));
      Line(target, -left, y - top, w - left, y - top);
    }
  }
  for (int32_t i = 1; i <= 9; ++i) {
    const int32_t x = (w * i) / 10;
    Line(target, x - left, -top, x - left, h - top);
  }
  target.SetPenStyle(PenStyle::Solid);
}

void SetScales(ScopeState& s) {
  const int32_t w = s.FreqRect.right - s.FreqRect.left;
  const int32_t h = s.FreqRect.bottom - s.FreqRect.top;
  const double span = s.FreqSpanKHz * 1000.0;
  s.FreqXScale = span > 0.0 ? static_cast<float>(w / span) : 0.0f;
  s.HarmonicsShown = nearest(span / BinWidthHz);
  s.FreqYScale = FreqYScaleFor(h, s.FreqAmpPercent);
  s.FreqYScale2 = s.FreqYScale;
  if (s.FreqSpanKHz == 20 && s.SampleRate <= 22050) {
    s.HarmonicsShown = 1022;
  }
}

// The spectra of the ticked channels; returns the bitmap pixels each one changed.
std::array<PixelRect, 2> DrawTraces(ScopeState& s, const CheckBoxStates& boxes) {
  Surface& bitmap = s.FreqBitmap;
  bitmap.TakeChanged();
  std::array<PixelRect, 2> changed{};
  if (boxes.CheckBoxF1) {
    DrawTrace(s, s.Mag1, s.FreqYScale, Yellow);
    changed[0] = bitmap.TakeChanged();
  }
  if (boxes.CheckBoxF2) {
    DrawTrace(s, s.Mag2, s.FreqYScale2, Lime);
    changed[1] = bitmap.TakeChanged();
  }
  return changed;
}

}  // namespace

int32_t DbLevel(int32_t i) {
  // The divisor 8.7 rather than 20 / ln 10 places the marks where the scope has always put them.
  static const std::array<int32_t, DbSteps> kLevels = [] {
    std::array<int32_t, DbSteps> levels{};
    for (int32_t step = 0; step < DbSteps; ++step) {
      levels[static_cast<size_t>(step)] = nearest(32767.0 * std::exp(-5.0 * step / 8.7));
    }
    return levels;
  }();
  return (i >= 0 && i < DbSteps) ? kLevels[static_cast<size_t>(i)] : 0;
}

int32_t MaxLevel(int32_t freqAmpPercent) {
  return nearest(freqAmpPercent * 32767.0 / 100.0);
}

int32_t MinLevel(int32_t maxLevel) {
  return nearest(maxLevel / 15.0);
}

void ClearFreqBitmap(ScopeState& s) {
  ClearPlotBitmap(s.FreqBitmap, s.FreqDamage);
}

PixelParts RepaintSpectrum(ScopeState& s, const CheckBoxStates& boxes) {
  // The scales first: the dB grid is placed by them.
  SetScales(s);
  const int32_t w = s.FreqRect.right - s.FreqRect.left;
  return RepaintPlot(
      s.FreqBitmap, s.FreqDamage,
      {GridKey(s),
       [&] {
         ClearFreqBitmap(s);
         DrawSpectrum(s, boxes);
       },
       [&](Surface& target, int32_t left, int32_t top) { DrawGrid(s, target, left, top); },
       (w * 9) / 10, s.FreqRect.bottom - s.FreqRect.top, [&] { return DrawTraces(s, boxes); }});
}

void DrawFreqFrame(ScopeState& s, Surface& window) {
  const PlotRect& r = s.FreqRect;
  const int32_t w = r.right - r.left;
  s.FreqYScale = FreqYScaleFor(r.bottom - r.top, s.FreqAmpPercent);
  PlotBevel(window, r, BevelLeftSide::BelowTopSide);

  window.SetBrushStyle(BrushStyle::Clear);
  window.SetFontColor(Black);
  window.TextOut(r.left - 20, r.top - 17, "[dB]");
  const int32_t maxLevel = MaxLevel(s.FreqAmpPercent);
  const int32_t minLevel = MinLevel(maxLevel);
  for (int32_t i = 0; i < DbSteps; ++i) {
    if (StepShown(i, minLevel, maxLevel)) {
      const int32_t y = r.bottom - nearest(DbLevel(i) * static_cast<double>(s.FreqYScale));
      window.TextOut(r.left - 20, y - 5, std::to_string(-5 * i));
    }
  }
  const bool oneDecimal = s.FreqSpanKHz < 10;
  for (int32_t i = 1; i <= 10; ++i) {
    window.TextOut((w * i) / 10 + r.left - 8, r.bottom + 2,
                   AxisLabel(i * s.FreqSpanKHz / 10.0, oneDecimal));
  }
  window.TextOut(w / 2 + r.left - 25, r.bottom + 12, "Frequency [kHz]");
}

void DrawSpectrum(ScopeState& s, const CheckBoxStates& boxes) {
  SetScales(s);
  DrawGrid(s, s.FreqBitmap, 0, 0);
  s.FreqDamage.NoteDrawn(GridKey(s), DrawTraces(s, boxes));
}

std::string RedrawFreqPlot(ScopeState& s, Surface& window, const CheckBoxStates& boxes) {
  // The frame first: its labels may reach into the plot's region, which the bitmap then
  // covers, also when the bitmap is placed on that region.
  DrawFreqFrame(s, window);
  ClearFreqBitmap(s);
  DrawSpectrum(s, boxes);
  window.Draw(s.FreqRect.left, s.FreqRect.top, s.FreqBitmap);
  return "Displayed Harmonics - " + std::to_string(s.HarmonicsShown);
}

}  // namespace vscope
