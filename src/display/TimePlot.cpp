/*
 * Draws the time plot: a bevel and labels on the window, and a dotted grid with one or two channel
 * traces in TimeBitmap. SetScales derives the decimation step, sample counts and horizontal scale
 * from SampleRate and TimeBaseMs. DrawTraces derives the vertical scale from TimeAmpPercent and
 * splits the plot into halves when both channels are ticked. RedrawTimePlot redraws everything,
 * while RepaintTimeTraces gives RepaintPlot a grid key, a grid painter and a trace drawer. The
 * rectangles the traces changed are kept in TimeDamage.
 */
#include "display/TimePlot.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// One channel's trace: rows clipped to lo..hi around the centre row.
struct TraceRows {
  int32_t centre;
  int32_t lo;
  int32_t hi;
};

void DrawTrace(ScopeState& s, const std::array<int16_t, WindowLength>& samples, int32_t trigger,
               TraceRows rows, Rgb colour) {
  if (trigger < 0 || trigger >= WindowLength) {
    return;
  }
  const int32_t step = std::max(s.DecimationStep, 1);
  // Caps the points so that trigger + k * step never passes WindowLength - 1: with 9 slots left
  // after the trigger and step 4, (9) / 4 = 2, so k runs 0..2.
  const int32_t lastPoint = std::min(s.SamplesShown, (WindowLength - 1 - trigger) / step);
  const double yScale = s.TimeYScale;
  const double xScale = s.TimeXScale;
  Surface& bitmap = s.TimeBitmap;
  bitmap.SetPenColor(colour);
  bitmap.SetPenStyle(PenStyle::Solid);
  for (int32_t k = 0; k <= lastPoint; ++k) {
    const int32_t position = trigger + k * step;
    // Rows grow downwards, so positive samples are drawn above the centre row.
    int32_t y = rows.centre - nearest(samples[static_cast<size_t>(position)] * yScale);
    // For integers this is y < lo; the trace is clamped into its own band rather than dropped.
    if (y <= rows.lo - 1) {
      y = rows.lo;
    }
    if (y >= rows.hi + 1) {
      y = rows.hi;
    }
    const int32_t x = nearest(k * xScale);
    // The first point only moves the pen, so the trace is not joined to where the pen last was.
    if (k == 0) {
      bitmap.MoveTo(x, y);
    } else {
      bitmap.LineTo(x, y);
    }
  }
}

PlotDamage::GridKey GridKey(const ScopeState& s) {
  return PlotGridKey(s.TimeBitmap, s.TimeRect.right - s.TimeRect.left,
                     s.TimeRect.bottom - s.TimeRect.top,
                     {s.TimeHalfY, s.TimeQuarterY, s.TimeThreeQuarterY, 0});
}

// The dotted grid on `target`, which shows the bitmap's pixels from (left, top) on.
void DrawGrid(const ScopeState& s, Surface& target, int32_t left, int32_t top) {
  const int32_t w = s.TimeRect.right - s.TimeRect.left;
  const int32_t h = s.TimeRect.bottom - s.TimeRect.top;
  target.SetBrushColor(PlotBackColor);
  target.SetPenColor(Silver);
  target.SetPenStyle(PenStyle::Dotted);
  for (int32_t i = 1; i <= 9; ++i) {
    // Nine lines at tenths of the width, e.g. w = 500 gives x = 50..450; subtracting left and top
    // maps bitmap pixels onto the target.
    const int32_t x = (w * i) / 10;
    Line(target, x - left, -top, x - left, h - top);
  }
  for (const int32_t y : {s.TimeHalfY, s.TimeQuarterY, s.TimeThreeQuarterY}) {
    Line(target, -left, y - top, w - left, y - top);
  }
  target.SetPenStyle(PenStyle::Solid);
}

void SetScales(ScopeState& s) {
  const int32_t w = s.TimeRect.right - s.TimeRect.left;
  const double rate = s.SampleRate;
  const double timeBase = s.TimeBaseMs;

  s.DecimationStep = 1;
  // Ten divisions of TimeBaseMs each: 44100 Hz at 1 ms gives 441 samples.
  s.SamplesPerScreen = nearest(rate * 10.0 * timeBase / 1000.0);
  // Exact float comparisons: only 10 ms (step 4) and 5 ms (step 2) are decimated.
  if (s.TimeBaseMs == 10.0f) {
    s.DecimationStep = 4;
  }
  if (s.TimeBaseMs == 5.0f) {
    s.DecimationStep = 2;
  }
  s.SamplesShown = nearest(static_cast<double>(s.SamplesPerScreen) / s.DecimationStep);
  // Without a sample rate (a device with neither rate) there is nothing to spread across the
  // plot; a zero scale keeps every position finite.
  const double perScreen = rate * timeBase;
  // Pixels per drawn point: at w = 500, 44100 Hz and 1 ms this is 500 * 100 / 44100 ≈ 1.134, and
  // 441 points × 1.134 ≈ 500 pixels.
  s.TimeXScale =
      perScreen > 0.0 ? static_cast<float>(w * s.DecimationStep * 100.0 / perScreen) : 0.0f;
}

// The traces of the ticked channels; returns the bitmap pixels each one changed.
std::array<PixelRect, 2> DrawTraces(ScopeState& s, const CheckBoxStates& boxes) {
  const int32_t h = s.TimeRect.bottom - s.TimeRect.top;
  const bool both = boxes.CheckBoxA1 && boxes.CheckBoxA2;
  if (!boxes.CheckBoxA1 && !boxes.CheckBoxA2) {
    return {};
  }
  // With h = 400 and 100 %, one channel maps 32767 to about 200 rows (half the height). With both
  // channels, doubling k fits each trace into a half.
  const double k = both ? 131072.0 : 65536.0;
  s.TimeYScale =
      s.TimeAmpPercent > 0 ? static_cast<float>(h * 100.0 / (s.TimeAmpPercent * k)) : 0.0f;
  Surface& bitmap = s.TimeBitmap;
  // Discards earlier changes so that changed[0] holds only channel 1's pixels. changed[1] then
  // holds channel 2's or the single trace's.
  bitmap.TakeChanged();
  std::array<PixelRect, 2> changed{};
  if (both) {
    // Each channel gets its own half, centred on a quarter row and kept off the midline.
    DrawTrace(s, s.Ch1Samples, s.Trigger1, {s.TimeQuarterY, 1, s.TimeHalfY - 1}, Yellow);
    changed[0] = bitmap.TakeChanged();
    DrawTrace(s, s.Ch2Samples, s.Trigger2, {s.TimeThreeQuarterY, s.TimeHalfY + 1, h - 1}, Lime);
  } else if (boxes.CheckBoxA1) {
    DrawTrace(s, s.Ch1Samples, s.Trigger1, {s.TimeHalfY, 1, h - 1}, Yellow);
  } else {
    DrawTrace(s, s.Ch2Samples, s.Trigger2, {s.TimeHalfY, 1, h - 1}, Lime);
  }
  changed[1] = bitmap.TakeChanged();
  return changed;
}

}  // namespace

void ClearTimeBitmap(ScopeState& s) {
  ClearPlotBitmap(s.TimeBitmap, s.TimeDamage);
}

PixelParts RepaintTimeTraces(ScopeState& s, const CheckBoxStates& boxes) {
  return RepaintPlot(
      s.TimeBitmap, s.TimeDamage,
      {GridKey(s),
       [&] {
         ClearTimeBitmap(s);
         DrawTimeTraces(s, boxes);
       },
       [&](Surface& target, int32_t left, int32_t top) { DrawGrid(s, target, left, top); },
       s.TimeRect.right - s.TimeRect.left, s.TimeThreeQuarterY,
       [&] {
         // The scales must be set before DrawTraces, which reads DecimationStep, SamplesShown and
         // TimeXScale.
         SetScales(s);
         return DrawTraces(s, boxes);
       }});
}

void DrawTimeFrame(const ScopeState& s, Surface& window, const CheckBoxStates& boxes) {
  const PlotRect& r = s.TimeRect;
  const int32_t w = r.right - r.left;
  PlotBevel(window, r, BevelLeftSide::Full);

  const std::string amp = AmpLabel(s.TimeAmpPercent);
  // The negative label is cut to five characters.
  const std::string negAmp = ("-" + amp).substr(0, 5);
  window.SetBrushStyle(BrushStyle::Clear);
  window.SetFontColor(Black);
  window.TextOut(r.left - 22, r.top - 5, amp);
  window.TextOut(r.left - 25, r.bottom - 5, negAmp);
  // With both channels, the midline carries the halves' extremes and each quarter row gets a zero.
  if (boxes.CheckBoxA1 && boxes.CheckBoxA2) {
    window.TextOut(r.left - 25, r.top + s.TimeHalfY - 10, negAmp);
    window.TextOut(r.left - 22, r.top + s.TimeHalfY + 3, amp);
    window.TextOut(r.left - 25, r.top + s.TimeQuarterY - 5, "  0");
    window.TextOut(r.left - 25, r.top + s.TimeThreeQuarterY - 5, "  0");
  } else {
    window.TextOut(r.left - 25, r.top + s.TimeHalfY - 5, "  0");
  }

  // Time bases below 1 ms get one decimal in the axis labels.
  const bool oneDecimal = s.TimeBaseMs < 1.0f;
  for (int32_t i = 1; i <= 10; ++i) {
    window.TextOut((w * i) / 10 + r.left - 10, r.bottom + 1,
                   AxisLabel(i * static_cast<double>(s.TimeBaseMs), oneDecimal));
  }
  window.TextOut(w / 2 + r.left - 12, r.bottom + 12, "Time [ms]");
}

void DrawTimeTraces(ScopeState& s, const CheckBoxStates& boxes) {
  SetScales(s);
  DrawGrid(s, s.TimeBitmap, 0, 0);
  // Stores the grid key and the traces' rectangles, which RepaintTimeTraces later uses to put back
  // only those parts.
  s.TimeDamage.NoteDrawn(GridKey(s), DrawTraces(s, boxes));
}

std::string RedrawTimePlot(ScopeState& s, Surface& window, const CheckBoxStates& boxes) {
  // The frame first: its labels may reach into the plot's region, which the bitmap then
  // covers, also when the bitmap is placed on that region.
  DrawTimeFrame(s, window, boxes);
  ClearTimeBitmap(s);
  DrawTimeTraces(s, boxes);
  window.Draw(s.TimeRect.left, s.TimeRect.top, s.TimeBitmap);
  return "Displayed Samples - " + std::to_string(s.SamplesShown);
}

}  // namespace vscope
