#include "capture/AlsaDeviceList.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "capture/AlsaPcm.h"
#include "capture/WaveTypes.h"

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
struct FreeString {
  void operator()(char* text) const { std::free(text); }
};

// The server PCMs that the ALSA configuration defines.
std::vector<std::string> DefinedServerPcms() {
  std::vector<std::string> found;
  void** raw = nullptr;
  if (snd_device_name_hint(-1, "pcm", &raw) < 0) {
    return found;
  }
  std::unique_ptr<void*, HintsFree> hints(raw);
  for (void** hint = raw; *hint != nullptr; ++hint) {
    std::unique_ptr<char, FreeString> name(snd_device_name_get_hint(*hint, "NAME"));
    if (name &&
        std::find(kServerPcms.begin(), kServerPcms.end(), name.get()) != kServerPcms.end()) {
      found.emplace_back(name.get());
    }
  }
  // Keep a fixed order whatever order the configuration lists them in.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return std::find(kServerPcms.begin(), kServerPcms.end(), a) <
           std::find(kServerPcms.begin(), kServerPcms.end(), b);
  });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void AddCardInputs(int card, std::vector<AlsaInput>& inputs) {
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
  while (snd_ctl_pcm_next_device(ctl.get(), &device) >= 0 && device >= 0) {
    snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
    snd_pcm_info_set_subdevice(pcmInfo, 0);
    snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
    if (snd_ctl_pcm_info(ctl.get(), pcmInfo) < 0) {
      continue;  // a playback-only device
    }
    const std::string address = std::to_string(card) + "," + std::to_string(device);
    const std::string description = cardName + ", " + snd_pcm_info_get_name(pcmInfo);
    for (const std::string kind : {"hw:", "plughw:"}) {
      // Listed even when the probe fails: a card held by another program is still there.
      const std::string pcm = kind + address;
      inputs.push_back({pcm, pcm + " " + description, ProbeAlsaFormats(pcm).value_or(0)});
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
  int card = -1;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    AddCardInputs(card, inputs);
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
