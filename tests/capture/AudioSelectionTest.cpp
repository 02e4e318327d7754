#include "capture/AudioSelection.h"

#include <gtest/gtest.h>

#include <string>

namespace vscope {
namespace {

struct SelectionCase {
  const char* name;
  const char* value;  // null: the variable is unset
  int devices;        // -1: no service, with a message
};

class AudioSelectionTable : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(AudioSelectionTable, MapsTheVariableToAServiceOrAMessage) {
  std::string error;
  const auto service = CreateRecordingService(GetParam().value, error);
  if (GetParam().devices < 0) {
    EXPECT_EQ(service, nullptr);
    EXPECT_FALSE(error.empty());
  } else {
    ASSERT_NE(service, nullptr) << error;
    EXPECT_EQ(service->waveInGetNumDevs(), static_cast<uint32_t>(GetParam().devices));
  }
}

// alsa (also the default) and file:PATH stay refused until their backends are wired in.
INSTANTIATE_TEST_SUITE_P(
    Values, AudioSelectionTable,
    ::testing::Values(SelectionCase{"Sim", "sim", 3}, SelectionCase{"None", "none", 0},
                      SelectionCase{"Unset", nullptr, -1}, SelectionCase{"Alsa", "alsa", -1},
                      SelectionCase{"File", "file:/tmp/a.wav", -1},
                      SelectionCase{"Unknown", "pulse", -1}, SelectionCase{"WrongCase", "SIM", -1}),
    [](const ::testing::TestParamInfo<SelectionCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace vscope
