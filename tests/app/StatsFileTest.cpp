// The counters a soak run reads from outside.

#include <QFile>
#include <QPushButton>
#include <string>

#include "AppFixture.h"
#include "app/StatsFile.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class StatsFileTest : public AppFixture {};

TEST_F(StatsFileTest, WritesTheCountersAndATickThatMovesOnEveryWrite) {
  Create(CreateSimBackend());
  main->show();
  const QString path = IniPath() + QStringLiteral(".stats");
  StatsFile stats(main->Engine(), path);
  const auto read = [&] {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  };
  // Constructing StatsFile already writes once, so the first read shows tick 1, with every counter
  // zero and no device open.
  EXPECT_EQ(read(), std::string("frames 0\ndropped 0\nopen 0\ntick 1\n"));

  Capture([&](uint64_t frames) {
    if (frames == 4) {
      stats.Write();
      // Within the run, the write at the fourth frame shows the device open and the tick advanced
      // to 2.
      EXPECT_EQ(read(), std::string("frames 4\ndropped 0\nopen 1\ntick 2\n"));
      main->BitBtnStart->click();
    }
  });
  stats.Write();  // the pass that saw STOP drew one frame more
  // The frame count comes from the engine rather than a fixed number, while tick 3 counts the
  // constructor's write and the two explicit ones.
  EXPECT_EQ(read(), "frames " + std::to_string(main->Engine().FramesShown()) +
                        "\ndropped 0\nopen 0\ntick 3\n");
}

}  // namespace
}  // namespace vscope::testing
