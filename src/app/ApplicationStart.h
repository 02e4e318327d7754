#pragma once

#include <QApplication>
#include <memory>

namespace vscope {

// The program's QApplication. Where no window can be opened (no display, one that does not
// answer, a platform plugin that cannot start), Qt prints several lines and aborts, which a user
// takes for a crash and a script sees as a signal. Instead the program ends there with exit
// code 1 and one line on stderr giving Qt's reason. Whatever Qt says on the way to a start that
// works reaches stderr as before, once the application exists.
// `argc` must outlive the application, as for QApplication itself.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

}  // namespace vscope
