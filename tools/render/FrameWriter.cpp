#include "render/FrameWriter.h"

#include <sched.h>

#include <algorithm>
#include <exception>

#include "render/StagedOutputs.h"

namespace vscope {

struct FrameWriter::Job {
  uint64_t frame = 0;
  FramePixels pixels;
  std::string json;
  MeasuredBuffer buffer;
  Measurements measurements;
  std::string bytes;
  std::unique_ptr<StagedOutputs> staged;
};

namespace {

// Frames in flight: enough to keep every worker busy while one is delivered, and no more than
// about 256 MB of pictures (at least one, however large the window: the next is drawn meanwhile).
size_t JobsFor(unsigned workers, const Surface& window) {
  const size_t pixels = std::max<size_t>(
      1, static_cast<size_t>(window.Width()) * static_cast<size_t>(window.Height()));
  const size_t perJob = pixels * 8;  // the copied pixels and their encoding
  const size_t byMemory = (size_t{256} << 20) / perJob;
  return std::clamp<size_t>(byMemory, 1, size_t{workers} + 2);
}

}  // namespace

FrameWriter::FrameWriter(FrameWriterSetup setup) : setup_(std::move(setup)) {}

// What was handed over is still written, as a render on one thread would have written every
// frame drawn before whatever ended it.
FrameWriter::~FrameWriter() {
  static_cast<void>(Finish());
}

unsigned FrameWriter::WorkersForThisMachine() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int count = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  // Twice the processors: a worker spends part of each frame waiting for its file to reach
  // the disk, and others encode meanwhile.
  return static_cast<unsigned>(std::max(1, count)) * 2;
}

std::optional<std::string> FrameWriter::Submit(uint64_t frame, const Surface& window,
                                               std::string json, MeasuredBuffer buffer) {
  std::unique_lock hold(lock_);
  if (jobs_.empty()) {  // the first frame: the window's size is known now
    const size_t count = JobsFor(setup_.workers, window);
    for (size_t i = 0; i < count; ++i) {
      jobs_.push_back(std::make_unique<Job>());
      free_.push_back(jobs_.back().get());
    }
    next_ = frame;
    const unsigned workers =
        std::min<unsigned>(std::max(1u, setup_.workers), static_cast<unsigned>(count));
    for (unsigned i = 0; i < workers; ++i) {
      workers_.emplace_back([this] { Work(); });
    }
    deliverer_ = std::thread([this] { DeliverInOrder(); });
  }
  changed_.wait(hold, [&] { return error_ || !free_.empty(); });
  if (error_) {
    return error_;
  }
  Job* job = free_.front();
  free_.pop_front();
  hold.unlock();
  job->frame = frame;
  job->pixels.CopyFrom(window);
  job->json = std::move(json);
  job->buffer = std::move(buffer);
  hold.lock();
  waiting_.push_back(job);
  changed_.notify_all();
  return std::nullopt;
}

std::optional<std::string> FrameWriter::Finish() {
  {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return free_.size() == jobs_.size(); });
  }
  Stop();
  const std::lock_guard hold(lock_);
  return error_;
}

void FrameWriter::Stop() {
  {
    const std::lock_guard hold(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
  if (deliverer_.joinable()) {
    deliverer_.join();
  }
}

void FrameWriter::Fail(uint64_t frame, std::string error) {
  if (frame < failedAt_) {
    failedAt_ = frame;
    error_ = std::move(error);
  }
  changed_.notify_all();
}

void FrameWriter::Work() {
  std::unique_lock hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) {
      return;
    }
    Job* job = waiting_.front();
    waiting_.pop_front();
    const bool failed = job->frame >= failedAt_;  // it will not go out
    hold.unlock();
    std::optional<std::string> error = failed ? std::nullopt : Prepare(*job);
    hold.lock();
    if (error) {
      Fail(job->frame, std::move(*error));
    }
    ready_[job->frame] = job;
    changed_.notify_all();
  }
}

// An exception must not leave a thread of ours (the process would end without a word): one
// here, which only running out of memory can cause, is the frame's failure.
std::optional<std::string> FrameWriter::Prepare(Job& job) {
  try {
    job.staged = std::make_unique<StagedOutputs>();
    if (setup_.measured) {
      job.measurements = Measure(job.buffer);
    }
    if (auto error = setup_.sink->Prepare(job.frame, job.pixels, job.bytes, *job.staged)) {
      return error;
    }
    if (setup_.jsonNames) {
      return job.staged->Stage(setup_.jsonNames->Name(job.frame), job.json);
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    return "cannot encode frame " + std::to_string(job.frame) + ": " + e.what();
  }
}

std::optional<std::string> FrameWriter::Deliver(Job& job) {
  try {
    if (auto error = setup_.sink->Deliver(job.frame, job.bytes)) {
      return error;
    }
    if (auto error = job.staged->Commit()) {
      return error;
    }
    if (setup_.measured) {
      setup_.measured(job.frame, job.measurements);
    }
    if (setup_.delivered) {
      setup_.delivered(job.frame);
    }
    return std::nullopt;
  } catch (const std::exception& e) {
    return "cannot write frame " + std::to_string(job.frame) + ": " + e.what();
  }
}

void FrameWriter::DeliverInOrder() {
  std::unique_lock hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] {
      return ready_.contains(*next_) || (stopping_ && free_.size() == jobs_.size());
    });
    const auto found = ready_.find(*next_);
    if (found == ready_.end()) {
      return;
    }
    Job* job = found->second;
    ready_.erase(found);
    const bool failed = job->frame >= failedAt_;  // what comes after a failure stays out
    hold.unlock();
    std::optional<std::string> error = failed ? std::nullopt : Deliver(*job);
    job->staged.reset();  // removes whatever was staged and not committed
    hold.lock();
    if (error) {
      Fail(job->frame, std::move(*error));
    }
    ++*next_;
    free_.push_back(job);
    changed_.notify_all();
  }
}

}  // namespace vscope
