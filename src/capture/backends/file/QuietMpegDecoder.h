#pragma once

// The sound file library decodes MPEG audio (MP3) through libmpg123, whose decoder prints its
// notes and warnings straight to the process's stderr unless each decoder is told to be quiet,
// and the library gives no way to tell it. QuietMpegDecoder.cpp does so for every decoder the
// library makes: the program's stderr carries only the program's own words.

namespace vscope {

// Does nothing; calling it makes sure the quiet decoder is linked into the program.
void LinkQuietMpegDecoder();

}  // namespace vscope
