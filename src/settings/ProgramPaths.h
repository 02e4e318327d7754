#pragma once

#include <string>
#include <string_view>

namespace vscope {

// The program's companion files sit beside it and share its base name: the extension of the
// program path (the text from the last '.' after the last '/') is replaced, and a name without
// such a '.' gets the new extension appended. "build.d/vantor-scope" gives
// "build.d/vantor-scope.INI".
std::string ChangeExtension(std::string_view path, std::string_view extension);

// Where the slider positions are kept: the program path with the extension ".INI".
std::string IniPath(std::string_view programPath);

// The help file opened by "Help Contents": the program path with the extension ".chm".
std::string HelpFilePath(std::string_view programPath);

// The first page of the help as plain HTML pages, for desktops without a CHM viewer: in the
// folder named like the program with "-help" in place of its extension.
// "/opt/s/vantor-scope" gives "/opt/s/vantor-scope-help/index.html".
std::string HelpPagesIndexPath(std::string_view programPath);

// Where the help is looked for, as the path whose extension the two help rules above replace:
// the program path itself where the help file or its pages lie beside the program (as a build
// puts them); else the program's name in the installed tree's data folder,
// <program folder>/../share/vantor-scope/, where an install puts them and where they are found;
// else the program path again. "/usr/bin/vantor-scope" gives
// "/usr/share/vantor-scope/vantor-scope" where the package installed the help.
std::string HelpBasePath(std::string_view programPath);

// The running program's full path as the kernel reports it (/proc/self/exe), byte for byte,
// also after the program file was replaced or removed while it runs; empty when that cannot be
// read.
std::string RunningProgramPath();

}  // namespace vscope
