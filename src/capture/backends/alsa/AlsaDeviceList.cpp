#include "capture/backends/alsa/AlsaDeviceList.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

#include "capture/backends/alsa/AlsaPcm.h"
#include "capture/recording/WaveTypes.h"

namespace vscope {
namespace {

// Sound servers reached through their ALSA plugins. Other plugins (resamplers, dmix,
// dsnoop, surround, ...) are plumbing rather than inputs and stay out of the list.
constexpr std::array<std::string_view, 2> kServerPcms = {"pulse", "pipewire"};

struct HintsFree {
  void operator()(void** hints) const { snd_device_name_free_hint(hints); }
};
struct CtlCloser {
  void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};

// The server PCMs that the ALSA configuration defines, in the order of kServerPcms.
std::vector<std::string> DefinedServerPcms() {
  std::vector<std::string> found;
  void** raw = nullptr;
  if (snd_device_name_hint(-1, "pcm", &raw) < 0) {
    return found;
  }
  const std::unique_ptr<void*, HintsFree> hints(raw);
  std::set<std::string, std::less<>> names;
  for (void** hint = raw; *hint != nullptr; ++hint) {
    const std::unique_ptr<char, decltype(&std::free)> name(snd_device_name_get_hint(*hint, "NAME"),
                                                           &std::free);
    if (name) {
      names.emplace(name.get());
    }
  }
  for (std::string_view server : kServerPcms) {
    if (names.contains(server)) {
      found.emplace_back(server);
    }
  }
  return found;
}

// Adds hw and plughw for each capture device of the card while fewer than `limit` inputs.
void AddCardInputs(int card, size_t limit, std::vector<AlsaInput>& inputs) {
  snd_ctl_t* raw = nullptr;
  const std::string ctlName = "hw:" + std::to_string(card);
  if (snd_ctl_open(&raw, ctlName.c_str(), SND_CTL_NONBLOCK) < 0) {
    return;
  }
  std::unique_ptr<snd_ctl_t, CtlCloser> ctl(raw);
  snd_ctl_card_info_t* cardInfo = nullptr;
  snd_ctl_card_info_alloca(&cardInfo);
  std::string cardName = "card " + std::to_string(card);
  if (snd_ctl_card_info(ctl.get(), cardInfo) >= 0) {
    cardName = snd_ctl_card_info_get_name(cardInfo);
  }
  snd_pcm_info_t* pcmInfo = nullptr;
  snd_pcm_info_alloca(&pcmInfo);
  int device = -1;
  while (inputs.size() < limit && snd_ctl_pcm_next_device(ctl.get(), &device) >= 0 && device >= 0) {
    snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
    snd_pcm_info_set_subdevice(pcmInfo, 0);
    snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
    if (snd_ctl_pcm_info(ctl.get(), pcmInfo) < 0) {
      continue;  // a playback-only device
    }
    const std::string address = std::to_string(card) + "," + std::to_string(device);
    std::string description = cardName;
    description += ", ";
    description += snd_pcm_info_get_name(pcmInfo);
    for (const char* kind : {"hw:", "plughw:"}) {
      // Listed even when the probe fails: a card held by another program is still there.
      const std::string pcm = kind + address;
      std::string label = pcm;
      label += ' ';
      label += description;
      inputs.push_back({pcm, std::move(label), ProbeAlsaFormats(pcm).value_or(0)});
    }
  }
}

}  // namespace

std::vector<AlsaInput> FindAlsaInputs(size_t limit) {
  QuietAlsaErrors();
  std::vector<AlsaInput> inputs;
  for (const std::string& server : DefinedServerPcms()) {
    // A server PCM is only an input while its server runs.
    if (const auto formats = ProbeAlsaFormats(server)) {
      inputs.push_back({server, server, *formats});
    }
  }
  // One place stays free for the default input.
  const size_t othersLimit = limit > 0 ? limit - 1 : 0;
  int card = -1;
  while (inputs.size() < othersLimit && snd_card_next(&card) >= 0 && card >= 0) {
    AddCardInputs(card, othersLimit, inputs);
  }
  // The system's default input leads the list. On a machine with no card and no server it
  // is listed only if it opens at all, so that "nothing to record from" stays an empty list.
  const auto defaultFormats = ProbeAlsaFormats("default");
  if (!inputs.empty() || defaultFormats) {
    inputs.insert(inputs.begin(), {"default", "default", defaultFormats.value_or(0)});
  }
  if (inputs.size() > limit) {
    inputs.resize(limit);
  }
  return inputs;
}

std::optional<uint32_t> ProbeAlsaFormats(const std::string& pcm) {
  PcmHandle handle;
  if (OpenCapturePcm(pcm, handle) < 0) {
    return std::nullopt;
  }
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(handle.get(), hw) < 0 ||
      snd_pcm_hw_params_set_access(handle.get(), hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(handle.get(), hw, SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(handle.get(), hw, 2) < 0) {
    return 0;
  }
  uint32_t formats = 0;
  if (snd_pcm_hw_params_test_rate(handle.get(), hw, 22050, 0) == 0) {
    formats |= WAVE_FORMAT_2S16;
  }
  if (snd_pcm_hw_params_test_rate(handle.get(), hw, 44100, 0) == 0) {
    formats |= WAVE_FORMAT_4S16;
  }
  return formats;
}

}  // namespace vscope
