#include "capture/AudioSelection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vscope {
namespace {

struct SelectionCase {
  const char* name;
  const char* value;  // null: the variable is unset
  int devices;        // -1: no service, with a message; kAny: a service, not asked for devices
};
// The ALSA devices and the sound server's sources are the machine's; listing them here would
// talk to whatever sound server it runs. The real-audio tests list them against servers of
// their own.
constexpr int kAny = -2;

void PrintTo(const SelectionCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioSelectionTable : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(AudioSelectionTable, MapsTheVariableToAServiceOrAMessage) {
  std::string error;
  const auto service = CreateRecordingService(GetParam().value, error);
  if (GetParam().devices == -1) {
    EXPECT_EQ(service, nullptr);
    EXPECT_FALSE(error.empty());
  } else {
    ASSERT_NE(service, nullptr) << error;
    if (GetParam().devices != kAny) {
      EXPECT_EQ(service->waveInGetNumDevs(), static_cast<uint32_t>(GetParam().devices));
    }
  }
}

// A file that cannot be played is refused here; the file device's own tests show the messages.
INSTANTIATE_TEST_SUITE_P(
    Values, AudioSelectionTable,
    ::testing::Values(SelectionCase{"Sim", "sim", 3}, SelectionCase{"None", "none", 0},
                      SelectionCase{"Unset", nullptr, kAny}, SelectionCase{"Auto", "auto", kAny},
                      SelectionCase{"Pulse", "pulse", kAny}, SelectionCase{"Alsa", "alsa", kAny},
                      SelectionCase{"MissingFile", "file:/nonexistent/a.wav", -1},
                      SelectionCase{"Unknown", "jack", -1}, SelectionCase{"WrongCase", "SIM", -1},
                      SelectionCase{"FaultySim", "faulty:open=2,shortbuf=3:sim", 3},
                      SelectionCase{"FaultyNone", "faulty::none", 0},
                      SelectionCase{"FaultyBadPlan", "faulty:open=0:sim", -1},
                      SelectionCase{"FaultyBadInner", "faulty:open=2:jack", -1}),
    [](const ::testing::TestParamInfo<SelectionCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace vscope
