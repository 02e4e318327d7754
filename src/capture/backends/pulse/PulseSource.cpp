#include "capture/backends/pulse/PulseSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "capture/backends/pulse/PulseConnection.h"
#include "capture/backends/pulse/PulseTiming.h"

namespace vscope {
namespace {

using Clock = PulseConnection::Clock;

constexpr size_t kFrameBytes = 4;
// How long a read waits beyond the time its frames take to arrive.
constexpr auto kLateness = std::chrono::milliseconds(50);

bool IsRecordable(const WAVEFORMATEX& f) {
  return IsStereo16Pcm(f) && f.nSamplesPerSec <= PA_RATE_MAX;
}

void StreamChanged(pa_stream* /*stream*/, void* connection) {
  PulseConnection::NotifyCallback(connection);
}

class PulseSource final : public FrameSource {
 public:
  PulseSource(std::unique_ptr<PulseConnection> connection, pa_stream* stream, uint32_t rate,
              size_t backlogBytes)
      : connection_(std::move(connection)),
        stream_(stream),
        rate_(rate),
        backlogBytes_(backlogBytes) {}

  // Starts the recording from the server's source `name`.
  MMRESULT Connect(const std::string& name, const pa_buffer_attr& attr,
                   Clock::time_point deadline) {
    const PulseConnection::Lock lock(*connection_);
    pa_stream_set_state_callback(stream_, &StreamChanged, connection_.get());
    pa_stream_set_read_callback(stream_, &StreamReadable, this);
    // A stream that the server moved elsewhere would record from a device the user never chose.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, name.c_str(), &attr, flags) >= 0) {
      connection_->WaitUntil([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; },
                             deadline);
      if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        return MMSYSERR_NOERROR;
      }
    }
    if (pa_context_errno(connection_->Context()) == PA_ERR_NOENTITY) {
      return MMSYSERR_BADDEVICEID;
    }
    return !connection_->ContextGood() || Clock::now() >= deadline ? MMSYSERR_NODRIVER
                                                                   : MMSYSERR_ERROR;
  }

  ~PulseSource() override {
    const PulseConnection::Lock lock(*connection_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  PulseSource(const PulseSource&) = delete;
  PulseSource& operator=(const PulseSource&) = delete;

  ReadResult Read(int16_t* dst, size_t frames) override {
    if (failed_) {
      return {0, true};
    }
    if (frames == 0) {
      return {};
    }
    // The server hands the audio over in the source's own small blocks; waking for each, or
    // for a part of the request, would cost a switch of threads many times a buffer. Wait for
    // all that is asked, unless the reader is interrupted or the server falls behind, and take
    // what there is then. A long request waits for half the backlog at most, so that what it
    // waits for is never taken as a backlog and thrown away.
    const size_t waitFor = std::min(frames, backlogBytes_ / 2 / kFrameBytes);
    const auto arrival = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(waitFor) / rate_));
    const auto deadline = Clock::now() + arrival + kLateness;
    const PulseConnection::Lock lock(*connection_);
    wantedBytes_ = waitFor * kFrameBytes;
    connection_->WaitUntil([this] { return interrupted_ || !Usable() || Unread() >= wantedBytes_; },
                           deadline);
    wantedBytes_ = 0;
    interrupted_ = false;
    const size_t got = Take(dst, frames);
    if (failed_) {
      return {0, true};
    }
    return {got, false};
  }

  void Interrupt() override {
    const PulseConnection::Lock lock(*connection_);
    interrupted_ = true;
    connection_->Notify();
  }

  // On the main loop's thread, with its lock held like every use of the members.
  static void StreamReadable(pa_stream* /*stream*/, size_t bytes, void* self) {
    auto* source = static_cast<PulseSource*>(self);
    if (bytes + source->Carried() >= source->wantedBytes_) {
      source->connection_->Notify();
    }
  }

 private:
  bool Usable() const {
    return connection_->ContextGood() && pa_stream_get_state(stream_) == PA_STREAM_READY;
  }

  size_t Readable() const {
    const size_t readable = pa_stream_readable_size(stream_);
    return readable == static_cast<size_t>(-1) ? 0 : readable;
  }

  size_t Carried() const { return carry_.size() - carryUsed_; }

  // What the reader has not taken yet.
  size_t Unread() const { return Readable() + Carried(); }

  // Copies what has arrived, with the lock held: first what the last read had no room for,
  // then fragment by fragment.
  size_t Take(int16_t* dst, size_t frames) {
    if (!Usable()) {
      failed_ = true;
      return 0;
    }
    if (Readable() >= backlogBytes_) {
      // The reader was held up and the stream's queue ran full; what it holds is old by now.
      DropAll();
    }
    auto* out = reinterpret_cast<uint8_t*>(dst);
    const size_t wanted = frames * kFrameBytes;
    size_t done = std::min(Carried(), wanted);
    if (done > 0) {
      std::memcpy(out, carry_.data() + carryUsed_, done);
      carryUsed_ += done;
    }
    while (done < wanted && !failed_) {
      const void* data = nullptr;
      size_t bytes = 0;
      if (!PeekNext(data, bytes)) {
        break;
      }
      const size_t usable = bytes - bytes % kFrameBytes;
      const size_t now = std::min(usable, wanted - done);
      std::memcpy(out + done, data, now);
      done += now;
      const auto* rest = static_cast<const uint8_t*>(data) + now;
      carry_.assign(rest, rest + (usable - now));
      carryUsed_ = 0;
      // Dropped before the lock is let go, never kept peeked: libpulse holds a peeked block
      // until it is dropped, and when the connection ends or the server takes its shared
      // memory back, the main loop's thread waits for every such block with the loop's lock
      // held. A fragment still peeked then could never be dropped (that needs the lock, and a
      // failed stream refuses it), and the reader, and whoever interrupts or closes it, would
      // wait for that lock for good.
      pa_stream_drop(stream_);
    }
    return done / kFrameBytes;
  }

  // Peeks the next fragment with samples; false when none has arrived or the stream failed.
  // The caller drops it before it lets the lock go.
  bool PeekNext(const void*& data, size_t& bytes) {
    for (;;) {
      if (pa_stream_peek(stream_, &data, &bytes) < 0) {
        failed_ = true;
        return false;
      }
      if (bytes == 0) {
        return false;
      }
      if (data != nullptr && bytes >= kFrameBytes) {
        return true;
      }
      pa_stream_drop(stream_);  // a hole in the stream carries no samples
    }
  }

  void DropAll() {
    carry_.clear();
    carryUsed_ = 0;
    const void* data = nullptr;
    size_t bytes = 0;
    while (PeekNext(data, bytes)) {
      pa_stream_drop(stream_);
    }
  }

  std::unique_ptr<PulseConnection> connection_;
  pa_stream* stream_;
  const uint32_t rate_;
  const size_t backlogBytes_;
  // The part of the last fragment that its read had no room for, taken first by the next read.
  std::vector<uint8_t> carry_;
  size_t carryUsed_ = 0;
  size_t wantedBytes_ = 0;    // what a waiting Read asks for; 0 while none waits
  bool interrupted_ = false;  // the reader is wanted back; the next wait ends at once
  bool failed_ = false;
};

}  // namespace

MMRESULT OpenPulseSource(const std::string& sourceName, const WAVEFORMATEX& format,
                         std::unique_ptr<FrameSource>& source) {
  if (!IsRecordable(format)) {
    return WAVERR_BADFORMAT;
  }
  const auto deadline = Clock::now() + kServerAnswerTime;
  auto connection = PulseConnection::Connect(kPulseClientName, deadline);
  if (!connection) {
    return MMSYSERR_NODRIVER;
  }
  const size_t bytesPerSecond = size_t{format.nSamplesPerSec} * kFrameBytes;
  const pa_sample_spec spec{PA_SAMPLE_S16LE, format.nSamplesPerSec, 2};
  pa_channel_map stereo;
  pa_channel_map_init_stereo(&stereo);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(bytesPerSecond);
  attr.fragsize = static_cast<uint32_t>(bytesPerSecond / 10);  // 100 ms, one capture buffer
  attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);

  pa_stream* stream = nullptr;
  {
    const PulseConnection::Lock lock(*connection);
    stream = pa_stream_new(connection->Context(), "Capture", &spec, &stereo);
  }
  if (stream == nullptr) {
    return MMSYSERR_ERROR;
  }
  // Four fragments behind means the reader was away; newer audio then matters more.
  auto pulse = std::make_unique<PulseSource>(std::move(connection), stream, format.nSamplesPerSec,
                                             4 * bytesPerSecond / 10);
  const MMRESULT connected = pulse->Connect(sourceName, attr, deadline);
  if (connected == MMSYSERR_NOERROR) {
    source = std::move(pulse);
  }
  return connected;
}

}  // namespace vscope
