/*
 * Runs the capture engine on a state and reduces each shown frame to a few numbers: each channel's
 * spectral peak bin and level, its trigger point and its mean zero-crossing spacing. RunEngine
 * lets the engine settle for half a second, drops the frames seen so far, then counts every buffer
 * handled over the given time, shown or dropped. The checks compare that count with ten buffers a
 * second and each frame's peaks with a tone pair's bins and levels.
 */
#include "realaudio/ToneCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "analysis/Spectrum.h"
#include "analysis/Trigger.h"
#include "capture/engine/CaptureEngine.h"
#include "state/Rounding.h"

namespace vscope::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Starts at bin 1, so bin 0 never wins; ties keep the lower bin, and bins up to and including
// `bins` are scanned.
int PeakBin(const std::array<float, SpectrumLength>& mag, int bins) {
  int best = 1;
  for (int b = 1; b <= bins; ++b) {
    if (mag[b] > mag[best]) {
      best = b;
    }
  }
  return best;
}

// Each rising crossing compares a sample with the one before, so `from` must be at least 1. E.g.
// crossings at 10, 54 and 98 give (98 - 10) / 2 = 44 samples, about 1002 Hz at 44100; fewer than
// two crossings give 0.
double MeanCrossingSpacing(const std::array<int16_t, WindowLength>& window, int from, int to) {
  int first = -1;
  int last = -1;
  int crossings = 0;
  for (int p = from; p < to; ++p) {
    if (window[p - 1] < 0 && window[p] >= 0) {
      first = first < 0 ? p : first;
      last = p;
      ++crossings;
    }
  }
  return crossings > 1 ? static_cast<double>(last - first) / (crossings - 1) : 0.0;
}

FrameLook Look(const ScopeState& s) {
  // At 44100 Hz this is 4410 samples, so spacing is measured from each trigger to the end of that
  // buffer.
  const int samples = static_cast<int>(s.SampleRate / 10);  // one buffer at 5 ms per division
  return {PeakBin(s.Mag1, s.FftBins),
          PeakBin(s.Mag2, s.FftBins),
          s.Mag1[PeakBin(s.Mag1, s.FftBins)],
          s.Mag2[PeakBin(s.Mag2, s.FftBins)],
          s.Trigger1,
          s.Trigger2,
          MeanCrossingSpacing(s.Ch1Samples, s.Trigger1, samples),
          MeanCrossingSpacing(s.Ch2Samples, s.Trigger2, samples)};
}

}  // namespace

FrameLook AnalyseFrame(ScopeState& s) {
  // Look reads the state's trigger points and magnitudes, so both analyses run before it.
  FindTrigger(s);
  ComputeSpectrum(s);
  return Look(s);
}

EngineRun RunEngine(ScopeState& s, RecordingService& service, std::chrono::milliseconds counted) {
  s.TimeBaseMs = 5.0f;  // a frame shows the ready buffer alone
  s.SyncCh1 = true;
  s.SyncCh2 = true;  // each channel on its own crossing
  EngineRun run;
  CaptureEngine engine(s, service);
  // The handler captures run and s by reference; both outlive the engine, which is stopped before
  // return.
  engine.SetFrameHandler([&] { run.frames.push_back(AnalyseFrame(s)); });
  run.started = engine.Start() == CaptureEngine::StartResult::Started;
  if (!run.started) {
    return run;
  }
  const auto settle = Clock::now() + std::chrono::milliseconds(500);
  while (Clock::now() < settle) {
    engine.Pass();
  }
  // Frames from the settling half second are dropped, and the count starts from the totals at this
  // point.
  run.frames.clear();
  const uint64_t before = engine.FramesShown() + engine.DroppedBuffers();
  const auto begin = Clock::now();
  while (Clock::now() - begin < counted) {
    engine.Pass();
  }
  s.Recording = false;
  engine.Stop();
  // Dropped buffers are counted with shown ones, so a slow frame handler still leaves the buffer
  // count near ten a second.
  run.completed = engine.FramesShown() + engine.DroppedBuffers() - before;
  return run;
}

void ExpectAboutTenFramesASecond(const EngineRun& run) {
  EXPECT_TRUE(run.started);
  // A 3-second run at ten buffers a second gives 30; 27 to 33 allows three either way, and at
  // least 24 must have been shown.
  EXPECT_GE(run.completed, 27u);
  EXPECT_LE(run.completed, 33u);
  EXPECT_GE(run.frames.size(), 24u);
}

size_t FramesMissingTone(const std::vector<FrameLook>& frames, const TonePair& tone, uint32_t rate,
                         int fftSize, std::string& report) {
  // E.g. with an fftSize of 4096 at 44100 Hz a bin is about 10.77 Hz, so a 1000 Hz tone lands on
  // bin 93.
  const double binHz = static_cast<double>(rate) / fftSize;
  const int leftBin = nearest(tone.leftHz / binHz);
  const int rightBin = nearest(tone.rightHz / binHz);
  size_t missing = 0;
  for (const FrameLook& f : frames) {
    // Without a window function a tone between two bins loses up to a third of its level,
    // so the level check leaves that much room.
    const bool right = std::abs(f.peakBin1 - leftBin) <= 1 &&
                       std::abs(f.peakBin2 - rightBin) <= 1 && f.peak1 > 0.6 * tone.leftAmplitude &&
                       f.peak2 > 0.6 * tone.rightAmplitude;
    if (!right) {
      // Each frame that misses adds one line with both channels' peak bins and levels.
      ++missing;
      report += "\n  peaks at bins " + std::to_string(f.peakBin1) + " (" + std::to_string(f.peak1) +
                ") and " + std::to_string(f.peakBin2) + " (" + std::to_string(f.peak2) + ")";
    }
  }
  return missing;
}

}  // namespace vscope::testing
