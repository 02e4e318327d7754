#include "settings/ScalePersistence.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SmallFileSystem.h"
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

struct SwapCase {
  const char* name;
  bool hardLinked;  // a file under two names is written in place, any other by a rename
  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
};

class ScalePersistenceSwapped : public ScalePersistence,
                                public ::testing::WithParamInterface<SwapCase> {};

// Takes a file system off its folder when it goes.
struct Unmounting {
  std::string folder;
  ~Unmounting() {
    if (!folder.empty()) {
      testing::UnmountSmallFileSystem(folder);
    }
  }
};

// Another process keeps swapping the INI file with a link to another file while the program
// saves: each save reads one of them, and must write that one or nothing.
TEST_P(ScalePersistenceSwapped, NeverWritesTheLinesOfOneFileIntoTheOther) {
  // On a file system in memory the saves take no time on the disk, so that many more of them
  // meet a swap; where none can be mounted, the test's folder does, with fewer.
  const std::string folder = dir.path() + "/swapping";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  Unmounting unmounting;
  if (::geteuid() == 0 && testing::MountSmallFileSystem(testing::FileSystemKind::Tmpfs, folder,
                                                        folder + ".img", 1024)) {
    unmounting.folder = folder;
  }
  program = folder + "/vantor-scope";
  ini = folder + "/vantor-scope.INI";
  const std::string other = folder + "/other.txt";
  const std::string otherText = "[Other]\r\nkeep=1\r\n";
  WriteBytes(other, otherText);
  WriteBytes(ini, "[Scales]\r\nAX=4\r\n");
  if (GetParam().hardLinked) {
    std::filesystem::create_hard_link(ini, folder + "/second-name.INI");
  }
  const std::string swapped = folder + "/swapped.INI";
  std::filesystem::create_symlink(other, swapped);

  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    for (bool first = true;
         ::renameat2(AT_FDCWD, ini.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE) == 0;
         first = false) {
      if (first) {
        ::close(started[1]);
      }
    }
    ::_exit(1);
  }
  // The saves begin once the swapping has.
  ::close(started[1]);
  char none = 0;
  EXPECT_EQ(::read(started[0], &none, 1), 0);
  ::close(started[0]);
  for (int save = 0; save < 100; ++save) {
    ax.SetPosition(1 + save % 7);
    if (const auto error = SaveScales(sliders, program)) {
      EXPECT_EQ(error->message, "Unable to write to " + ini);
    }
  }
  ::kill(swapper, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the swapping stopped early";

  // Written through the link, the other file keeps its own lines; the INI file, under whichever
  // name it ended, holds none of them.
  EXPECT_TRUE(ReadBytes(other).starts_with(otherText)) << ReadBytes(other);
  const std::string iniText = ReadBytes(std::filesystem::is_symlink(ini) ? swapped : ini);
  EXPECT_TRUE(iniText.starts_with("[Scales]\r\n")) << iniText;
  EXPECT_EQ(iniText.find("[Other]"), std::string::npos) << iniText;
}

INSTANTIATE_TEST_SUITE_P(Routes, ScalePersistenceSwapped,
                         ::testing::Values(SwapCase{"RenameRoute", false},
                                           SwapCase{"InPlace", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScalePersistence, MissingDirectoryFails) {
  const std::string elsewhere = dir.path() + "/missing/vantor-scope";
  const auto error = SaveScales(sliders, elsewhere);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->message, "Unable to write to " + elsewhere + ".INI");
}

}  // namespace
}  // namespace vscope
