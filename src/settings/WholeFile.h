#pragma once

#include <string>
#include <string_view>

namespace vscope {

enum class ReadOutcome {
  Read,     // the file's bytes are in `bytes`
  Missing,  // there is no file at the path
  Failed,   // something is there but cannot be read as a file (a directory, no permission)
};

struct FileContents {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::string bytes;
};

// Reads a whole regular file.
FileContents ReadWholeFile(const std::string& path);

// Replaces the file's contents, or creates it, so that a reader or a crash sees either the old
// or the new contents and never a part: the bytes go to a temporary file in the same directory,
// reach the disk, and the temporary file is renamed over the path. An existing file keeps its
// permission bits (and its owner where the caller may set it); a path that is a symbolic link
// has its target replaced. Returns false, leaving the old file as it was, on any failure.
[[nodiscard]] bool ReplaceWholeFile(const std::string& path, std::string_view bytes);

}  // namespace vscope
