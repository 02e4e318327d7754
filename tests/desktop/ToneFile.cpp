// Writes a sound file of tones for the README's examples, which name recordings of the user's
// own: one sine a channel, at 1 kHz, 3 kHz, 500 Hz ... in turn, half of full scale. The format
// follows the name: FLAC for ".flac", else 16-bit WAV.
//   vscope_tone_file OUT RATE CHANNELS SECONDS

#include <cstdio>
#include <string>
#include <string_view>

#include "support/TestSoundFile.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT RATE CHANNELS SECONDS\n", argv[0]);
    return 2;
  }
  const std::string_view out = argv[1];
  const bool flac = out.size() > 5 && out.substr(out.size() - 5) == ".flac";
  vscope::testing::ToneFile spec;
  spec.format = flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  spec.rate = std::stoi(argv[2]);
  spec.seconds = std::stod(argv[4]);
  constexpr double kFrequencies[] = {1000.0, 3000.0, 500.0, 2000.0, 250.0, 4000.0, 750.0, 1500.0};
  const int channels = std::stoi(argv[3]);
  for (int c = 0; c < channels; ++c) {
    spec.frequency.push_back(kFrequencies[c % 8]);
    spec.amplitude.push_back(0.5);
  }
  if (channels < 1 || !vscope::testing::WriteToneFile(argv[1], spec)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
