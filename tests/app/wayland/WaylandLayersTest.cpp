// Layers of a window on a real Wayland compositor (weston, headless): after every frame, each
// showing another part changed, the layer's buffer and the compositor's output hold the
// surface's pixels over the whole layer. The compositor holds the buffer it shows until the
// next one comes, so each frame goes to the other of two buffers, which must first catch up
// with what the frames since it was last shown changed.

#include "app/WaylandLayers.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "WestonSession.h"

namespace vscope::testing {
namespace {

// A pattern no two neighbouring frames share, so that a stale pixel shows.
void Paint(Surface& pixels, const QRect& r, uint32_t seed) {
  uint32_t* bits = pixels.Bits();
  const int stride = pixels.BytesPerLine() / 4;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      bits[y * stride + x] = ((static_cast<uint32_t>(x * 7 + y * 13) ^ seed) * 2654435761u) >> 8;
    }
  }
}

// Where `place` of `pixels` lies on `screen`, found by its pixels.
std::optional<QPoint> Locate(const QImage& screen, const Surface& pixels, const QRect& place) {
  const int stride = pixels.BytesPerLine() / 4;
  for (int top = 0; top + place.height() <= screen.height(); ++top) {
    for (int left = 0; left + place.width() <= screen.width(); ++left) {
      bool match = true;
      for (int y = 0; match && y < place.height(); y += 7) {
        for (int x = 0; match && x < place.width(); x += 5) {
          match = (screen.pixel(left + x, top + y) & 0xFFFFFFu) ==
                  pixels.Bits()[(place.top() + y) * stride + place.left() + x];
        }
      }
      if (match) {
        return QPoint(left, top);
      }
    }
  }
  return std::nullopt;
}

// Pixels of `place` that `image` at `at` holds other than `pixels` does.
int Differences(const QImage& image, QPoint at, const Surface& pixels, const QRect& place) {
  const int stride = pixels.BytesPerLine() / 4;
  int differences = 0;
  for (int y = 0; y < place.height(); ++y) {
    for (int x = 0; x < place.width(); ++x) {
      differences += (image.pixel(at.x() + x, at.y() + y) & 0xFFFFFFu) !=
                     pixels.Bits()[(place.top() + y) * stride + place.left() + x];
    }
  }
  return differences;
}

TEST(WaylandLayers, EveryFrameShowsTheWholeSurfaceWhateverPartChanged) {
  if (const QString problem = CompositorProblem(); !problem.isEmpty()) {
    GTEST_SKIP() << "no test compositor: " << problem.toStdString();
  }
  QWidget window;
  window.resize(320, 240);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(200);
  const auto layers = WaylandLayers::Create(window.windowHandle());
  ASSERT_NE(layers, nullptr);

  Surface pixels(320, 240);
  const QRect place(30, 20, 200, 150);
  const QMargins frame = window.windowHandle()->frameMargins();
  ASSERT_TRUE(layers->Place(window.windowHandle(), {place}, QPoint(frame.left(), frame.top())));

  // The first frame shows the whole place; then parts, some overlapping, some apart.
  const std::vector<QRect> changes = {
      place,
      {40, 30, 60, 40},
      {150, 100, 70, 50},
      {50, 40, 120, 30},
      {30, 20, 10, 150},
      {40, 30, 60, 40},
  };
  std::optional<QPoint> at;
  uint32_t seed = 1;
  for (const QRect& change : changes) {
    SCOPED_TRACE(::testing::Message() << "frame changing " << change.x() << "," << change.y() << " "
                                      << change.width() << "x" << change.height());
    Paint(pixels, change, seed++);
    ASSERT_TRUE(layers->Show(pixels, {change}));
    // The compositor repaints only what a frame damaged, so a stale pixel elsewhere in the
    // buffer would show only once something moved over the layer: the buffer itself tells.
    EXPECT_EQ(Differences(layers->LastShown(0), QPoint(0, 0), pixels, place), 0);
    QTest::qWait(50);
    const auto screen = Screenshot();
    ASSERT_TRUE(screen.has_value()) << "weston-screenshooter took no screenshot";
    if (!at) {
      at = Locate(*screen, pixels, place);
      ASSERT_TRUE(at.has_value()) << "the layer is nowhere on the output";
    }
    EXPECT_EQ(Differences(*screen, *at, pixels, place), 0);
  }
}

}  // namespace
}  // namespace vscope::testing
