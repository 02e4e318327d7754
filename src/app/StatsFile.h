#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "capture/engine/CaptureEngine.h"

namespace vscope {

// Names the file a running program writes its capture counters to, once a second, so that a
// soak run can watch it from outside. Unset (the normal case), nothing is written.
inline constexpr const char* StatsFileVariable = "VANTOR_SCOPE_STATS";

// Replaces the file every second with lines "frames N", "dropped N", "open 0|1" and "tick N",
// the last counting the writes, so that a reader sees a stalled event loop as a tick that no
// longer moves. A file that cannot be written is simply tried again at the next tick.
class StatsFile : public QObject {
  Q_OBJECT
 public:
  StatsFile(const CaptureEngine& engine, QString path, QObject* parent = nullptr);

  void Write();

 private:
  const CaptureEngine& engine_;
  QString path_;
  QTimer timer_;
  quint64 ticks_ = 0;
};

}  // namespace vscope
