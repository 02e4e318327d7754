/*
 * Checks how the selected device's stereo capabilities set the sample rate, and which device and
 * caption are chosen at start. Also checks how the device list is filled and capped, and how a
 * device change is accepted, refused with a fallback to device 0, or ignored. Capabilities must be
 * read again each time a device becomes selected, and the DC removal box must set or clear the
 * offsets. Tests run on the simulated backend, a backend without devices, and fake backends whose
 * capabilities change between steps.
 */
#include "capture/engine/DeviceSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "capture/FakeBackend.h"
#include "capture/backends/none/NoDeviceBackend.h"
#include "capture/backends/sim/SimBackend.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

// A capability word for the selected device, and the flags and rate DetectSampleRate must derive
// from it; 44100 wins when both bits are set.
struct RateCase {
  const char* name;
  uint32_t formats;
  bool has22k;
  bool has44k;
  uint32_t rate;
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.name;
}

class RateTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTable, FollowsTheTwoStereoBits) {
  auto s = std::make_unique<ScopeState>();
  // Device 4 is the one selected while device 0 carries both bits, so a rate taken from the wrong
  // device would show.
  s->DeviceIndex = 4;
  s->WaveInCaps[4].dwFormats = GetParam().formats;
  s->WaveInCaps[0].dwFormats = WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16;  // not the selected one
  // Preset so every case proves DetectSampleRate overwrites them, down to false and 0 when no bit
  // matches.
  s->Has22k = s->Has44k = true;
  s->SampleRate = 12345;
  DetectSampleRate(*s);
  EXPECT_EQ(s->Has22k, GetParam().has22k);
  EXPECT_EQ(s->Has44k, GetParam().has44k);
  EXPECT_EQ(s->SampleRate, GetParam().rate);
}

// AllOtherBits sets every bit except the two set by Both and must find neither rate.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, RateTable,
    ::testing::Values(RateCase{"Both", 0x880, true, true, 44100},
                      RateCase{"Only22k", 0x80, true, false, 22050},
                      RateCase{"Only44k", 0x800, false, true, 44100},
                      RateCase{"None", 0, false, false, 0},
                      RateCase{"AllOtherBits", 0xFFFFFFFFu & ~0x880u, false, false, 0},
                      RateCase{"AllBits", 0xFFFFFFFFu, true, true, 44100}),
    [](const ::testing::TestParamInfo<RateCase>& param) { return std::string(param.param.name); });

class DeviceSelectionTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScopeState> s_ = std::make_unique<ScopeState>();
  QueuedRecordingService sim_{CreateSimBackend()};
};

TEST_F(DeviceSelectionTest, StartSelectsDeviceZero) {
  s_->DeviceIndex = 1;
  const StartDevice start = SelectStartDevice(*s_, sim_);
  EXPECT_FALSE(start.message);
  EXPECT_EQ(start.caption, "Vantor Scope - Simulated Signal Generator");
  // Start picks device 0 whatever was selected before; the simulator's device 0 has both rates,
  // giving 44100.
  EXPECT_EQ(s_->DeviceIndex, 0);
  EXPECT_EQ(s_->SampleRate, 44100u);
}

TEST_F(DeviceSelectionTest, StartWithoutDevicesWarnsAndGoesOnWithAnEmptyName) {
  QueuedRecordingService none(CreateNoDeviceBackend());
  const StartDevice start = SelectStartDevice(*s_, none);
  EXPECT_EQ(start.message, std::optional<std::string>(NoDevicesMessage));
  // The caption keeps its prefix, followed by an empty device name.
  EXPECT_EQ(start.caption, "Vantor Scope - ");
  EXPECT_EQ(s_->SampleRate, 0u);
}

TEST_F(DeviceSelectionTest, ListHoldsAtMostTheElevenDevicesTheTableCanDescribe) {
  auto backend = std::make_unique<testing::FakeBackend>();
  backend->devices.clear();
  // Thirteen devices, two more than the list keeps.
  for (int d = 0; d < 13; ++d) {
    backend->devices.push_back(testing::Caps("Input " + std::to_string(d), WAVE_FORMAT_2S16));
  }
  // A name of all 32 characters has no NUL and must still read as 32 characters.
  backend->devices[10] = testing::Caps(std::string(32, 'x'), WAVE_FORMAT_2S16);
  QueuedRecordingService service(std::move(backend));

  const DeviceList list = FillDeviceList(*s_, service);
  // Only devices 0 to 10 are listed.
  ASSERT_EQ(list.names.size(), 11u);
  EXPECT_EQ(list.names[3], "Input 3");
  EXPECT_EQ(list.names[10], std::string(32, 'x'));
  // The list's text shows the first entry.
  EXPECT_EQ(list.text, "Input 0");
  EXPECT_EQ(s_->WaveInCaps[9].dwFormats, WAVE_FORMAT_2S16);
}

struct ChangeCase {
  const char* name;
  int index;
  // message and caption are set only when the change is acted on; select is the list index to show
  // again after a refusal.
  std::optional<std::string> message;
  std::optional<int> select;
  std::optional<std::string> caption;
  int32_t deviceIndex;
  uint32_t rate;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceChangeTable : public DeviceSelectionTest,
                          public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DeviceChangeTable, SelectsRefusesOrIgnores) {
  FillDeviceList(*s_, sim_);
  SelectStartDevice(*s_, sim_);
  s_->SampleRate = 12345;  // survives only a change that is ignored
  const ChangeCase& c = GetParam();
  // The last argument matches the number of devices offered; index 3 equals it and, like -1,
  // changes nothing.
  const DeviceChange change = ChangeDevice(*s_, sim_, c.index, 3);
  EXPECT_EQ(change.message, c.message);
  EXPECT_EQ(change.selectIndex, c.select);
  EXPECT_EQ(change.caption, c.caption);
  EXPECT_EQ(s_->DeviceIndex, c.deviceIndex);
  EXPECT_EQ(s_->SampleRate, c.rate);
}

// A suitable choice takes its device's rate. An unsuitable one is refused and falls back to device
// 0 at 44100. An index of -1 or one past the list leaves the 12345 set above in place.
INSTANTIATE_TEST_SUITE_P(
    SimDevices, DeviceChangeTable,
    ::testing::Values(ChangeCase{"Suitable", 1, std::nullopt, std::nullopt,
                                 "Kelvane - Simulated Line In 22 kHz", 1, 22050},
                      ChangeCase{"Unsuitable", 2, UnsuitableDeviceMessage, 0,
                                 "Kelvane - Simulated Signal Generator", 0, 44100},
                      ChangeCase{"TypedTextMatchingNoEntry", -1, std::nullopt, std::nullopt,
                                 std::nullopt, 0, 12345},
                      ChangeCase{"PastTheList", 3, std::nullopt, std::nullopt, std::nullopt, 0,
                                 12345}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(DeviceSelectionTest, UnsuitableChoiceWithUnsuitableDeviceZeroLeavesNoRate) {
  auto backend = std::make_unique<testing::FakeBackend>();
  // Neither device has a stereo 16-bit bit.
  backend->devices = {testing::Caps("Mono A", 0x1), testing::Caps("Mono B", 0x4)};
  QueuedRecordingService service(std::move(backend));
  FillDeviceList(*s_, service);
  const DeviceChange change = ChangeDevice(*s_, service, 1, 2);
  EXPECT_EQ(change.message, std::optional<std::string>(UnsuitableDeviceMessage));
  EXPECT_EQ(change.caption, std::optional<std::string>("Kelvane - Mono A"));
  // The fallback to device 0 finds no stereo rate either, so the rate is 0.
  EXPECT_EQ(s_->SampleRate, 0u);
}

// A device that another program holds reads with no formats; once it is free it records. Each
// time a device becomes the selected one it is read again, at start as in the list.
TEST_F(DeviceSelectionTest, DeviceIsReadAgainWheneverItBecomesTheSelectedOne) {
  constexpr uint32_t kBoth = WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16;
  auto owned = std::make_unique<testing::FakeBackend>();
  // Kept so the test can change capabilities after the service has taken ownership.
  testing::FakeBackend& backend = *owned;
  backend.devices = {testing::Caps("Card", 0), testing::Caps("Headset", 0)};  // both busy
  QueuedRecordingService service(std::move(owned));

  EXPECT_EQ(service.waveInGetNumDevs(), 2u);
  SelectStartDevice(*s_, service);
  FillDeviceList(*s_, service);
  EXPECT_EQ(s_->SampleRate, 0u) << "device 0 was busy at start";

  struct Step {
    uint32_t cardNow;
    uint32_t headsetNow;
    int chosen;
    bool refused;
    int32_t selected;
    uint32_t rate;
  };
  const Step steps[] = {
      {0, 0, 1, true, 0, 0},                          // both still busy
      {0, WAVE_FORMAT_2S16, 1, false, 1, 22050},      // the headset let go since
      {kBoth, WAVE_FORMAT_2S16, 0, false, 0, 44100},  // the card too
      {kBoth, 0, 1, true, 0, 44100},                  // the headset taken again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.chosen);
    // Capabilities change between steps, and ChangeDevice must see the new ones. In the last step
    // the refusal falls back to the card, now read with both rates.
    backend.devices[0].dwFormats = step.cardNow;
    backend.devices[1].dwFormats = step.headsetNow;
    const DeviceChange change = ChangeDevice(*s_, service, step.chosen, 2);
    EXPECT_EQ(change.message.has_value(), step.refused);
    EXPECT_EQ(s_->DeviceIndex, step.selected);
    EXPECT_EQ(s_->SampleRate, step.rate);
  }

  // A device gone since the listing leaves its record as it was.
  backend.devices.pop_back();
  const WAVEINCAPSA before = s_->WaveInCaps[1];
  WAVEINCAPSA read = before;
  // Asking for the removed device fails and leaves the passed record untouched.
  EXPECT_EQ(service.waveInGetDevCapsA(1, &read, sizeof read), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(read.dwFormats, before.dwFormats);
}

TEST_F(DeviceSelectionTest, DcOffsetBoxClearsOrRequestsAMeasurement) {
  s_->DcOffset1 = 5;
  s_->DcOffset2 = -7;
  s_->DcMeasured = true;
  // Switching on clears DcMeasured so a fresh measurement is taken.
  SetDcRemoval(*s_, true);
  EXPECT_TRUE(s_->DcRemoval);
  EXPECT_FALSE(s_->DcMeasured);
  EXPECT_EQ(s_->DcOffset1, 5) << "switching on leaves the offsets to the measurement";
  s_->DcMeasured = true;
  // Switching off zeroes both offsets but leaves DcMeasured as it was.
  SetDcRemoval(*s_, false);
  EXPECT_FALSE(s_->DcRemoval);
  EXPECT_TRUE(s_->DcMeasured);
  EXPECT_EQ(s_->DcOffset1, 0);
  EXPECT_EQ(s_->DcOffset2, 0);
}

}  // namespace
}  // namespace vscope
