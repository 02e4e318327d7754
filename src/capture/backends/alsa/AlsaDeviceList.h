#pragma once

// The ALSA capture inputs a user recognises, and what each can record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vscope {

struct AlsaInput {
  std::string pcm;       // name to open, e.g. "default", "pulse", "plughw:1,0"
  std::string label;     // name shown to the user
  uint32_t formats = 0;  // WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16 as probed
};

// "default" first, then the sound servers' PCMs that answer, then hw and plughw for every
// capture device of every card, with the card's and the device's names; at most `limit`.
// Every entry is probed. Empty when there is nothing to record from at all.
std::vector<AlsaInput> FindAlsaInputs(size_t limit);

// WAVE_FORMAT_2S16 and WAVE_FORMAT_4S16 as far as the PCM accepts 16-bit stereo at exactly
// 22050 and 44100 Hz; no value when it cannot be opened (missing, or held by another
// program: the probe never waits for it).
std::optional<uint32_t> ProbeAlsaFormats(const std::string& pcm);

}  // namespace vscope
