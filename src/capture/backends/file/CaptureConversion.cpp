#include "capture/backends/file/CaptureConversion.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vscope {
namespace {

// Input frames read from the file at a time when samples must be converted.
constexpr size_t kChunkFrames = 4096;

// Round to nearest (ties to even, as everywhere else), clipped to the 16-bit range; a sample
// that is no number is silence.
int16_t ToSample(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double scaled = std::nearbyint(value * 32768.0);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// The file's duration in whole frames at `outRate`, without overflow for any length.
uint64_t FramesAt(uint64_t frames, uint32_t inRate, uint32_t outRate) {
  return frames / inRate * outRate + frames % inRate * outRate / inRate;
}

// What a recording of `audio` frames at the capture rate becomes: its frames, then silence to
// the end of a whole buffer, so that even a click makes a picture and a loop. A recording of
// fewer than two buffers offers two, so that its last frame has the sound before it as well,
// which the 200 ms window of the slowest time base shows first: one that fits in a buffer
// plays that buffer twice by looping, a longer one is padded with silence to two.
struct CaptureLength {
  uint64_t read = 0;     // where reading ends and the loop starts again
  uint64_t offered = 0;  // the frames the capture offers, whole buffers of the loop
};
CaptureLength LengthOf(uint64_t audio, uint64_t buffer) {
  if (audio == 0) {
    return {};
  }
  if (audio <= buffer) {
    return {buffer, 2 * buffer};
  }
  const uint64_t frames = std::max(audio, 2 * buffer);
  return {frames, frames};
}

// Where the capture ends: known from the plan where the header gives it, else set when the
// audio has been read to its end. No audio at all ends the capture at once.
class CaptureEnd {
 public:
  explicit CaptureEnd(const ConversionPlan& plan) : plan_(plan) {
    if (plan.audioFrames) {
      length_ = LengthOf(*plan.audioFrames, plan.bufferFrames);
    }
  }

  // The audio ended after `inFrames` of the file's frames.
  void AudioEnded(uint64_t inFrames) {
    length_ = LengthOf(FramesAt(inFrames, plan_.inRate, plan_.outRate), plan_.bufferFrames);
  }
  // Frames left from `position` on, up to `wanted`.
  uint64_t Left(uint64_t position, uint64_t wanted) const {
    if (!length_) {
      return wanted;
    }
    return position < length_->read ? std::min(wanted, length_->read - position) : 0;
  }
  std::optional<uint64_t> Frames() const {
    return length_ ? std::optional(length_->offered) : std::nullopt;
  }

 private:
  const ConversionPlan& plan_;
  std::optional<CaptureLength> length_;
};

// 16-bit stereo at the capture rate: the file's own samples.
class PassThrough final : public ConvertedAudio {
 public:
  PassThrough(SoundFile file, const ConversionPlan& plan)
      : file_(std::move(file)), plan_(plan), end_(plan_) {}

  size_t Read(int16_t* dst, size_t frames) override {
    size_t done = 0;
    while (!audioEnded_ && done < frames) {
      uint64_t chunk = frames - done;
      if (plan_.inFrames) {
        chunk = std::min<uint64_t>(chunk, *plan_.inFrames - std::min(position_, *plan_.inFrames));
      }
      const sf_count_t got = chunk == 0 ? 0
                                        : sf_readf_short(file_.handle.get(), dst + 2 * done,
                                                         static_cast<sf_count_t>(chunk));
      if (got <= 0) {
        audioEnded_ = true;
        end_.AudioEnded(position_);
        break;
      }
      done += static_cast<size_t>(got);
      position_ += static_cast<uint64_t>(got);
    }
    // A short file: silence after it.
    const uint64_t silence = audioEnded_ ? end_.Left(position_, frames - done) : 0;
    std::fill_n(dst + 2 * done, 2 * silence, int16_t{0});
    done += static_cast<size_t>(silence);
    position_ += silence;
    return done;
  }
  bool Rewind() override {
    position_ = 0;
    audioEnded_ = false;
    failed_ = sf_seek(file_.handle.get(), 0, SEEK_SET) != 0;
    return !failed_;
  }
  bool Failed() const override { return failed_; }
  const ConversionPlan& Plan() const override { return plan_; }
  std::optional<uint64_t> Frames() const override { return end_.Frames(); }

 private:
  SoundFile file_;
  ConversionPlan plan_;
  CaptureEnd end_;
  uint64_t position_ = 0;
  bool audioEnded_ = false;
  bool failed_ = false;
};

// Reads the file as floating-point frames and keeps the two chosen channels.
class StereoReader {
 public:
  StereoReader(SoundFile file, const ConversionPlan& plan)
      : file_(std::move(file)), plan_(plan), frame_(plan.inChannels) {}

  // Up to kChunkFrames stereo frames into `stereo`; 0 at the end of the audio, which is also
  // where the file stops decoding: what came before a damaged part is the file's audio.
  size_t Next(std::vector<double>& stereo) {
    uint64_t want = kChunkFrames;
    if (plan_.inFrames) {
      want = std::min(want, *plan_.inFrames - std::min(read_, *plan_.inFrames));
    }
    if (want == 0) {
      return 0;
    }
    frame_.resize(static_cast<size_t>(want) * plan_.inChannels);
    const sf_count_t got =
        sf_readf_double(file_.handle.get(), frame_.data(), static_cast<sf_count_t>(want));
    if (got <= 0) {
      return 0;
    }
    const auto n = static_cast<size_t>(got);
    stereo.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
      stereo[2 * i] = frame_[i * plan_.inChannels + plan_.picked[0]];
      stereo[2 * i + 1] = frame_[i * plan_.inChannels + plan_.picked[1]];
    }
    read_ += n;
    return n;
  }
  bool Rewind() {
    read_ = 0;
    failed_ = sf_seek(file_.handle.get(), 0, SEEK_SET) != 0;
    return !failed_;
  }
  bool Failed() const { return failed_; }
  uint64_t FramesRead() const { return read_; }

 private:
  SoundFile file_;
  const ConversionPlan& plan_;
  std::vector<double> frame_;
  uint64_t read_ = 0;
  bool failed_ = false;
};

struct SoxrDeleter {
  void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};
using SoxrHandle = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter>;

// Any other file: its chosen channels, at the capture rate when it has another, in 16 bits.
class Converted final : public ConvertedAudio {
 public:
  Converted(SoundFile file, const ConversionPlan& plan, SoxrHandle resampler)
      : plan_(plan),
        reader_(std::move(file), plan_),
        resampler_(std::move(resampler)),
        end_(plan_) {}

  size_t Read(int16_t* dst, size_t frames) override {
    size_t done = 0;
    while (done < frames && end_.Left(position_, 1) != 0 && !Failed()) {
      if (next_ == ready_.size() / 2 && !Refill()) {
        break;
      }
      const auto n = static_cast<size_t>(
          end_.Left(position_, std::min(frames - done, ready_.size() / 2 - next_)));
      for (size_t i = 0; i < 2 * n; ++i) {
        dst[2 * done + i] = ToSample(ready_[2 * next_ + i]);
      }
      next_ += n;
      done += n;
      position_ += n;
    }
    return done;
  }
  bool Rewind() override {
    position_ = 0;
    next_ = 0;
    ready_.clear();
    input_.clear();
    inputUsed_ = 0;
    inputEnded_ = false;
    failed_ = false;
    if (resampler_) {
      soxr_clear(resampler_.get());
    }
    return reader_.Rewind();
  }
  bool Failed() const override { return failed_ || reader_.Failed(); }
  const ConversionPlan& Plan() const override { return plan_; }
  std::optional<uint64_t> Frames() const override { return end_.Frames(); }

 private:
  // Makes the next frames ready; false when the file failed.
  bool Refill() {
    next_ = 0;
    if (!resampler_) {
      if (reader_.Next(ready_) != 0) {
        return true;
      }
      // Through the file's audio: silence up to the end of the capture.
      end_.AudioEnded(reader_.FramesRead());
      ready_.assign(2 * kChunkFrames, 0.0);
      return true;
    }
    // The resampler holds back frames until it has seen enough input; once the input is
    // through it gives out the rest, and after that the capture ends in silence.
    ready_.resize(2 * kChunkFrames);
    size_t made = 0;
    while (made == 0) {
      if (!inputEnded_ && inputUsed_ == input_.size() / 2) {
        inputUsed_ = 0;
        if (reader_.Next(input_) == 0) {
          input_.clear();
          inputEnded_ = true;
          end_.AudioEnded(reader_.FramesRead());
        }
      }
      size_t used = 0;
      const double* in = inputEnded_ ? nullptr : input_.data() + 2 * inputUsed_;
      if (soxr_process(resampler_.get(), in, input_.size() / 2 - inputUsed_, &used, ready_.data(),
                       kChunkFrames, &made) != nullptr) {
        failed_ = true;
        return false;
      }
      inputUsed_ += used;
      if (inputEnded_ && made == 0) {
        std::fill(ready_.begin(), ready_.end(), 0.0);
        made = kChunkFrames;
      }
    }
    ready_.resize(2 * made);
    return true;
  }

  ConversionPlan plan_;
  StereoReader reader_;
  SoxrHandle resampler_;  // none when the file is at the capture rate already
  CaptureEnd end_;
  std::vector<double> input_;
  size_t inputUsed_ = 0;
  bool inputEnded_ = false;
  std::vector<double> ready_;  // converted stereo frames not yet handed out
  size_t next_ = 0;
  uint64_t position_ = 0;
  bool failed_ = false;
};

SoxrHandle CreateResampler(const ConversionPlan& plan, std::string& why) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // One thread: a render runs on one core, and the live input must not compete with drawing.
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  SoxrHandle resampler(soxr_create(plan.inRate, plan.outRate, 2, &error, &io, &quality, &runtime));
  if (error != nullptr || !resampler) {
    why = std::string("the sample rate cannot be converted (") + (error ? error : "") + ")";
    return nullptr;
  }
  return resampler;
}

}  // namespace

std::optional<ConversionPlan> PlanConversion(const SoundFile& file, const ConversionChoice& choice,
                                             std::string& why) {
  ConversionPlan plan;
  plan.inRate = file.sampleRate;
  plan.inChannels = file.channels;
  plan.inFrames = file.frames;
  const bool scopeRate = file.sampleRate == 22050 || file.sampleRate == 44100;
  plan.outRate = choice.rate != 0 ? choice.rate : scopeRate ? file.sampleRate : kDefaultCaptureRate;
  if (choice.channels) {
    for (size_t c = 0; c < 2; ++c) {
      const uint32_t chosen = (*choice.channels)[c];
      if (chosen < 1 || chosen > file.channels) {
        why = "channel " + std::to_string(chosen) + " was chosen, but the file has " +
              (file.channels == 1 ? std::string("only 1 channel")
                                  : std::to_string(file.channels) + " channels");
        return std::nullopt;
      }
      plan.picked[c] = chosen - 1;
    }
  } else {
    plan.picked = {0, file.channels > 1 ? 1u : 0u};
  }
  plan.bufferFrames = plan.outRate / 10;
  if (plan.inFrames) {
    plan.audioFrames = FramesAt(*plan.inFrames, plan.inRate, plan.outRate);
  }
  plan.passThrough =
      file.stereo16 && plan.inRate == plan.outRate && plan.picked[0] == 0 && plan.picked[1] == 1;
  return plan;
}

std::unique_ptr<ConvertedAudio> OpenConvertedAudio(const std::string& path,
                                                   const ConversionChoice& choice,
                                                   std::string& why) {
  std::optional<SoundFile> file = OpenSoundFile(path, why);
  if (!file) {
    return nullptr;
  }
  const std::optional<ConversionPlan> plan = PlanConversion(*file, choice, why);
  if (!plan) {
    return nullptr;
  }
  std::unique_ptr<ConvertedAudio> audio;
  if (plan->passThrough) {
    audio = std::make_unique<PassThrough>(std::move(*file), *plan);
  } else {
    SoxrHandle resampler;
    if (plan->inRate != plan->outRate) {
      resampler = CreateResampler(*plan, why);
      if (!resampler) {
        return nullptr;
      }
    }
    audio = std::make_unique<Converted>(std::move(*file), *plan, std::move(resampler));
  }
  if (audio->Frames()) {
    return audio;
  }
  // A file that gives no length shows here, the way it will be played, that it holds audio.
  int16_t frame[2];
  if (audio->Read(frame, 1) != 1) {
    why = audio->Failed() ? "cannot be read" : "holds no audio";
    return nullptr;
  }
  if (!audio->Rewind()) {
    why = "cannot be read again from its start";
    return nullptr;
  }
  return audio;
}

}  // namespace vscope
