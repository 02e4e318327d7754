#pragma once

// Writes every frame of a recording with every core. The replay draws the frames one after
// another on its own thread and hands each one here (its pixels and, when asked, its state as
// JSON); worker threads encode and stage several frames at once, and one thread delivers them
// strictly in frame order, each whole before the next, as a render on one thread would.
// At most a few frames are in flight, so memory stays small whatever the recording's length.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/measure/Measurements.h"
#include "display/Surface.h"
#include "render/FrameNames.h"
#include "render/PictureSink.h"

namespace vscope {

struct FrameWriterSetup {
  PictureSink* sink = nullptr;                    // must outlive the writer
  std::optional<FrameNames> jsonNames;            // where each frame's state goes, if anywhere
  unsigned workers = 1;                           // threads that encode and stage
  std::function<void(uint64_t frame)> delivered;  // after each frame, on the delivering thread
  // Where each frame's measurement goes, in frame order, on the delivering thread: it is
  // taken on the workers, off the replay's thread, from the buffer handed over.
  std::function<void(uint64_t frame, const Measurements& m)> measured;
};

class FrameWriter {
 public:
  explicit FrameWriter(FrameWriterSetup setup);
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;
  // Finishes what was handed over.
  ~FrameWriter();

  // Hands over the next frame (frames come in order, one after another); waits while too many
  // are in flight. Returns the reason the writing failed, once it has, so the caller stops:
  // every frame before the one that failed is still written, none after it.
  // With `measured` set up, the frame's buffer comes along to be measured.
  std::optional<std::string> Submit(uint64_t frame, const Surface& window, std::string json,
                                    MeasuredBuffer buffer = {});
  // Waits until every frame handed over is delivered; returns the first failure.
  std::optional<std::string> Finish();

  // The workers a machine's processors call for (those this process may run on).
  static unsigned WorkersForThisMachine();

 private:
  struct Job;
  void Work();            // a worker: prepares frames as they come
  void DeliverInOrder();  // the one delivering thread
  std::optional<std::string> Prepare(Job& job);
  std::optional<std::string> Deliver(Job& job);
  void Fail(uint64_t frame, std::string error);  // with the lock held
  void Stop();

  FrameWriterSetup setup_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::deque<Job*> free_;
  std::deque<Job*> waiting_;          // handed over, not yet prepared
  std::map<uint64_t, Job*> ready_;    // prepared, by frame
  std::optional<uint64_t> next_;      // the next frame to deliver
  std::optional<std::string> error_;  // the failure of the earliest frame that failed
  uint64_t failedAt_ = UINT64_MAX;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::thread deliverer_;
};

}  // namespace vscope
