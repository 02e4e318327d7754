// Writes the real-audio tests' tone as a 16-bit stereo WAV file of whole seconds. A second
// holds a whole number of periods of both tones, so the file repeats without a seam.
//   vscope_tone_wav OUT.wav [SECONDS]

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "realaudio/Tone.h"
#include "state/Rounding.h"
#include "support/TestWav.h"

int main(int argc, char** argv) {
  using namespace vscope::testing;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.wav [SECONDS]\n", argv[0]);
    return 2;
  }
  const int seconds = argc == 3 ? std::stoi(argv[2]) : 10;
  const size_t frames = static_cast<size_t>(seconds) * kToneRate;
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i % kToneRate) / kToneRate;
    const double phase = 2.0 * std::numbers::pi * t;
    samples[2 * i] =
        static_cast<int16_t>(vscope::nearest(kLeftAmplitude * std::sin(kLeftHz * phase)));
    samples[2 * i + 1] =
        static_cast<int16_t>(vscope::nearest(kRightAmplitude * std::sin(kRightHz * phase)));
  }
  WriteFile(argv[1], StereoWav(kToneRate, samples));
  return 0;
}
