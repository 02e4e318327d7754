#pragma once

namespace vscope {

// While one lives, a save runs to its end: SIGHUP, SIGINT and SIGTERM, where they would end the
// process, are held back and end it only after the save (so that no temporary file stays behind
// and no file is left half rewritten), and SIGXFSZ, where it would end the process, is ignored,
// so that a write past the file-size limit fails and is reported like any other. Signals the
// program handles or ignores itself are left as they are. Meant for the one thread that saves.
class SignalsHeldBack {
 public:
  SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
  ~SignalsHeldBack();

 private:
  unsigned changed_ = 0;  // one bit for each signal of the list whose action was changed
};

}  // namespace vscope
