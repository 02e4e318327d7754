#include "settings/ScalePersistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace vscope {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A slider as the toolkit's behaves: range 1..max, starts at 1, setting clamps, and the change
// handler runs only when the clamped position differs.
class FakeSlider : public SliderControl {
 public:
  explicit FakeSlider(int32_t max) : max_(max) {}
  int32_t Position() const override {
    if (onQuery) {
      onQuery();
    }
    return position_;
  }
  void SetPosition(int32_t position) override {
    position = std::clamp(position, 1, max_);
    if (position != position_) {
      position_ = position;
      ++handlerRuns;
    }
  }
  int handlerRuns = 0;
  std::function<void()> onQuery;

 private:
  int32_t max_;
  int32_t position_ = 1;
};

class ScalePersistence : public ::testing::Test {
 protected:
  std::vector<int32_t> Positions() const {
    return {ax.Position(), ay.Position(), fx.Position(), fy.Position()};
  }
  int HandlerRuns() const {
    return ax.handlerRuns + ay.handlerRuns + fx.handlerRuns + fy.handlerRuns;
  }

  TempDir dir;
  std::string program = dir.path() + "/vantor-scope";
  std::string ini = dir.path() + "/vantor-scope.INI";
  FakeSlider ax{7}, ay{7}, fx{5}, fy{7};
  ScaleSliders sliders{ax, ay, fx, fy};
};

TEST_F(ScalePersistence, FirstRunChangesNothingAndSavesFiveCrlfLines) {
  LoadScales(sliders, program);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(HandlerRuns(), 0);

  EXPECT_EQ(SaveScales(sliders, program), std::nullopt);
  EXPECT_EQ(ReadBytes(ini), "[Scales]\r\nAX=1\r\nAY=1\r\nFX=1\r\nFY=1\r\n");
}

TEST_F(ScalePersistence, SingleStoredKeyMovesOnlyItsSliderAndSaveWritesAllFour) {
  WriteBytes(ini, "[Scales]\r\nAX=4\r\n");
  LoadScales(sliders, program);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{4, 1, 1, 1}));
  EXPECT_EQ(ax.handlerRuns, 1);
  EXPECT_EQ(HandlerRuns(), 1);

  fy.SetPosition(6);
  ASSERT_EQ(SaveScales(sliders, program), std::nullopt);
  EXPECT_EQ(ReadBytes(ini), "[Scales]\r\nAX=4\r\nAY=1\r\nFX=1\r\nFY=6\r\n");
}

TEST_F(ScalePersistence, AnotherProgramNameHasItsOwnFile) {
  WriteBytes(ini, "[Scales]\r\nAX=4\r\n");
  LoadScales(sliders, dir.path() + "/copy-of-scope");
  EXPECT_EQ(Positions(), (std::vector<int32_t>{1, 1, 1, 1}));
}

struct LoadCase {
  const char* name;
  const char* file;
  std::vector<int32_t> positions;  // AX, AY, FX, FY after loading
  // Test names in CTest show the case name, not the bytes of the struct.
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class ScalePersistenceLoad : public ScalePersistence,
                             public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ScalePersistenceLoad, ReadsClampsAndFallsBackToOne) {
  WriteBytes(ini, GetParam().file);
  LoadScales(sliders, program);
  EXPECT_EQ(Positions(), GetParam().positions);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScalePersistenceLoad,
    ::testing::Values(
        LoadCase{"HexAndDollar", "[Scales]\r\nAX=0x3\r\nAY=$5\r\nFX=0X2\r\nFY=6\r\n", {3, 5, 2, 6}},
        LoadCase{"NotIntegers",
                 "[Scales]\r\nAX=abc\r\nAY=\r\nFX=2.0\r\nFY=99999999999\r\n",
                 {1, 1, 1, 1}},
        LoadCase{"ClampedToRanges", "[Scales]\r\nAX=0\r\nAY=12\r\nFX=7\r\nFY=-3\r\n", {1, 7, 5, 1}},
        LoadCase{"HexClamped", "[Scales]\r\nAX=$1F\r\n", {7, 1, 1, 1}},
        LoadCase{"LfLinesAnyCase", "[scales]\nax = 2\nAy=3\nfX=4\nfy= 5 \n", {2, 3, 4, 5}},
        LoadCase{"OtherSectionOnly", "[Other]\nAX=4\n", {1, 1, 1, 1}},
        LoadCase{"SavedWithByteOrderMark", "\xEF\xBB\xBF[Scales]\r\nAX=3\r\n", {3, 1, 1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScalePersistence, SaveKeepsOtherSectionsAndLinesByteForByte) {
  const std::string other = "; kept as written\n[Other]\nAX = 9\nname=value\n\n";
  WriteBytes(ini, other + "[scales]\nfy = 3\n\n[Last]\r\nk=v");
  LoadScales(sliders, program);
  ax.SetPosition(2);

  ASSERT_EQ(SaveScales(sliders, program), std::nullopt);
  EXPECT_EQ(ReadBytes(ini), other + "[scales]\nFY=3\r\nAX=2\r\nAY=1\r\nFX=1\r\n\n[Last]\r\nk=v");
}

TEST_F(ScalePersistence, FailingWriteStopsAndEarlierKeysKeepTheirValues) {
  ax.SetPosition(4);
  // After "AX" has been written, the file is moved away and a directory takes its place.
  const std::string moved = dir.path() + "/moved.INI";
  ay.onQuery = [&] {
    std::filesystem::rename(ini, moved);
    std::filesystem::create_directory(ini);
  };
  bool laterKeyQueried = false;
  fx.onQuery = [&] { laterKeyQueried = true; };

  const auto error = SaveScales(sliders, program);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, "Unable to write to " + ini);
  EXPECT_EQ(ReadBytes(moved), "[Scales]\r\nAX=4\r\n");
  EXPECT_FALSE(laterKeyQueried);
  // Nothing half-written is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(ScalePersistence, DirectoryAtIniPathFailsEveryTimeAndReadsAsDefaults) {
  std::filesystem::create_directory(ini);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto error = SaveScales(sliders, program);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "Unable to write to " + ini);
  }
  LoadScales(sliders, program);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_TRUE(std::filesystem::is_empty(ini));
}

TEST_F(ScalePersistence, FileOverOneMebibyteReadsAsAbsentAndIsNotWritten) {
  std::string big = "[Scales]\r\nAX=4\r\n";
  big.resize((std::size_t{1} << 20) + 1, ';');
  WriteBytes(ini, big);
  LoadScales(sliders, program);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{1, 1, 1, 1}));

  const auto error = SaveScales(sliders, program);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, "Unable to write to " + ini);
  EXPECT_EQ(ReadBytes(ini), big);

  // A file just within the limit is written until a key would take it over the limit.
  std::string full = "[Scales]\r\nAX=1\r\n";
  full.resize(std::size_t{1} << 20, ';');
  WriteBytes(ini, full);
  EXPECT_TRUE(SaveScales(sliders, program).has_value());
  EXPECT_EQ(ReadBytes(ini), full);
}

TEST_F(ScalePersistence, MissingDirectoryFails) {
  const std::string elsewhere = dir.path() + "/missing/vantor-scope";
  const auto error = SaveScales(sliders, elsewhere);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, "Unable to write to " + elsewhere + ".INI");
}

}  // namespace
}  // namespace vscope
