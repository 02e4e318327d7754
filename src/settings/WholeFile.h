#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vscope {

enum class ReadOutcome {
  Read,      // the file's bytes are in `bytes`
  Missing,   // there is no file at the path
  Failed,    // something is there but cannot be read as a file (a directory, no permission)
  TooLarge,  // the file holds more than the reader's limit; nothing of it was kept
};

struct FileContents {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::string bytes;
};

// Reads a whole regular file of at most `maxBytes` bytes. A larger file is not read at all, so
// neither a huge file nor one that keeps growing can take the caller's memory or time.
FileContents ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Replaces the file's contents, or creates it. Whether it may be written at all is decided by
// the file itself, as for any program that opens a file for writing: a file the caller cannot
// open for writing is left as it was, even in a folder where it could be replaced by another.
//
// Where the folder takes a new file, the bytes go to a temporary file there, reach the disk
// and are renamed over the path, so that a reader or a crash sees either the old or the new
// contents and never a part; the file keeps its permission bits, its owner, its access control
// list and its other extended attributes. Where the folder takes no new file, the owner or the
// attributes could not be kept, or the file has more than one name (hard links), it is rewritten
// in place instead, after the room for any growth has been taken. A path that is a symbolic link
// (or a chain of them) has its target written; the links stay. The path is looked up once, and
// nothing but the file found then is replaced (see EditWholeFile). Returns false on any failure,
// a full disk or a file-size limit among them; the old bytes are then whole on either route and
// no temporary file is left. A termination signal during the call ends the process only after
// it (see SignalsHeldBack).
[[nodiscard]] bool ReplaceWholeFile(const std::string& path, std::string_view bytes);

// What an edit makes of a file's bytes ("" where there is no file yet); nothing where the file is
// not to be written.
using WholeFileEdit = std::function<std::optional<std::string>(std::string_view bytes)>;

// Reads the file at `path` and replaces it with what `edit` makes of its bytes, as
// ReplaceWholeFile does. The file written is the file read: the path is looked up once, so that
// another process swapping it for another file or a link meanwhile cannot have one file's bytes
// written into another, and where the name no longer refers to the file read (or, for a new
// file, is no longer free) when the new file would take its place, nothing is written. False,
// with the file as it was, where it cannot be both read and written, holds more than `maxBytes`,
// `edit` makes nothing, or the write fails.
[[nodiscard]] bool EditWholeFile(const std::string& path, std::size_t maxBytes,
                                 const WholeFileEdit& edit);

}  // namespace vscope
