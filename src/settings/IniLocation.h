#pragma once

#include <string>
#include <string_view>

namespace vscope {

// Where the slider positions are kept, by one rule decided by the program's folder: beside the
// program (IniPath) where that folder is the user's, that is, it lies outside the system's trees
// (/usr, /opt, /bin, /sbin, /lib..., /etc, /var) and its permissions let the user make files in
// it; otherwise, as for a packaged program in /usr/bin, in the user's configuration folder,
// $XDG_CONFIG_HOME/vantor-scope/ (~/.config/vantor-scope/ where that variable is unset, empty or
// not an absolute path), under the same file name. Loading and saving both go by this rule.
struct IniLocation {
  std::string path;
  // The configuration folder that a save makes first where it is missing; empty beside the
  // program, where the folder is there already.
  std::string folderToMake;
};

// Whether the program in `programFolder` keeps its INI file in the user's configuration folder.
// Asked of the folder itself (its place and its permissions for this process's real user), never
// by writing into it.
bool IsSystemProgramFolder(const std::string& programFolder);

// The user's configuration folder as the XDG base directories define it: `xdgConfigHome` where it
// is an absolute path, else "<home>/.config" with `home` where that is absolute, else with the
// home folder of the user's account. Empty where there is none of these.
std::string UserConfigHome(const char* xdgConfigHome, const char* home);

// The INI file for the program at `programPath`, with the two variables given.
IniLocation ScalesIniLocation(std::string_view programPath, const char* xdgConfigHome,
                              const char* home);

// The same with XDG_CONFIG_HOME and HOME of this process.
IniLocation ScalesIniLocation(std::string_view programPath);

// Makes `folder` and every missing folder above it, each readable by its owner only as the XDG
// layout asks. False where one cannot be made or something other than a folder is in the way.
bool MakeConfigFolders(const std::string& folder);

}  // namespace vscope
