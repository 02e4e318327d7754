#include "settings/ScalePersistence.h"

#include <array>
#include <utility>

#include "settings/IniFile.h"
#include "settings/IniLocation.h"

namespace vscope {
namespace {

constexpr std::string_view kSection = "Scales";
constexpr int32_t kDefaultPosition = 1;

// The keys in the order they are read and written, with their sliders.
std::array<std::pair<std::string_view, SliderControl*>, 4> KeyedSliders(const ScaleSliders& s) {
  return {{{"AX", &s.TBarAX}, {"AY", &s.TBarAY}, {"FX", &s.TBarFX}, {"FY", &s.TBarFY}}};
}

}  // namespace

void LoadScales(const ScaleSliders& sliders, std::string_view programPath) {
  const IniFile ini(ScalesIniLocation(programPath).path);
  for (const auto& [key, slider] : KeyedSliders(sliders)) {
    slider->SetPosition(ini.ReadInteger(kSection, key, kDefaultPosition));
  }
}

std::optional<ScaleSaveError> SaveScales(const ScaleSliders& sliders,
                                         std::string_view programPath) {
  const IniLocation location = ScalesIniLocation(programPath);
  // A first save makes the configuration folder; where it cannot, the write below fails and
  // names the file.
  if (!location.folderToMake.empty()) {
    static_cast<void>(MakeConfigFolders(location.folderToMake));
  }
  IniFile ini(location.path);
  for (const auto& [key, slider] : KeyedSliders(sliders)) {
    if (!ini.WriteInteger(kSection, key, slider->Position())) {
      return ScaleSaveError{"Unable to write to " + ini.Path()};
    }
  }
  return std::nullopt;
}

}  // namespace vscope
