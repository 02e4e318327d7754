#include "capture/backends/file/QuietMpegDecoder.h"

#include <dlfcn.h>
#include <mpg123.h>

// The sound file library makes its decoders with mpg123_new. A program's own definition of a
// shared library's function is the one every shared library calls (the dynamic linker looks
// in the program first), so this one makes each decoder as before, through libmpg123's own
// function, and tells it to keep quiet. The library then still learns of every fault through
// the decoder's return codes; it is only the printing that stops. No file descriptor is
// touched, so the program's other threads keep their stderr.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using MakeDecoder = mpg123_handle* (*)(const char*, int*);
  static const auto make = reinterpret_cast<MakeDecoder>(dlsym(RTLD_NEXT, "mpg123_new"));
  if (make == nullptr) {
    if (error != nullptr) {
      *error = MPG123_ERR;
    }
    return nullptr;
  }
  mpg123_handle* handle = make(decoder, error);
  if (handle != nullptr) {
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  }
  return handle;
}

namespace vscope {

void LinkQuietMpegDecoder() {}

}  // namespace vscope
