// The windows on the test compositor that the wayland_server fixture starts: the one
// QApplication of the run connects to it natively. Without it the run goes on offscreen and
// every test skips with the fixture's reason.
#include <gtest/gtest.h>

#include <QApplication>

#include "WestonSession.h"

int main(int argc, char** argv) {
  vscope::testing::ConnectToTestCompositor();
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
