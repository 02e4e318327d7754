// Writes a real-audio test tone pair as a 16-bit stereo WAV file of whole seconds. A second
// holds a whole number of periods of both tones, so the file repeats without a seam.
//   vscope_tone_wav OUT.wav [a|b] [SECONDS]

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
  const std::string pair = argc >= 3 ? argv[2] : "a";
  if (argc < 2 || argc > 4 || (pair != "a" && pair != "b")) {
    std::fprintf(stderr, "usage: %s OUT.wav [a|b] [SECONDS]\n", argv[0]);
    return 2;
  }
  const TonePair& tone = pair == "a" ? kToneA : kToneB;
  const int seconds = argc == 4 ? std::stoi(argv[3]) : 10;
  const size_t frames = static_cast<size_t>(seconds) * kToneRate;
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i % kToneRate) / kToneRate;
    const double phase = 2.0 * std::numbers::pi * t;
    samples[2 * i] =
        static_cast<int16_t>(vscope::nearest(tone.leftAmplitude * std::sin(tone.leftHz * phase)));
    samples[2 * i + 1] =
        static_cast<int16_t>(vscope::nearest(tone.rightAmplitude * std::sin(tone.rightHz * phase)));
  }
  WriteFile(argv[1], StereoWav(kToneRate, samples));
  return 0;
}
