#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vscope {

// The text of an INI file, read and edited without touching anything else in it.
//
// A line whose first non-blank character is '[' opens a section named by the text up to ']'.
// Inside a section, a line holding '=' is a key (text before the first '=') with a value (text
// after it), unless it starts with ';' or '#', which mark comments. Names and values lose the
// blanks around them; names match without regard to ASCII letter case. Where a section or a key
// occurs more than once, the first occurrence counts. Lines may end with LF or CRLF. A UTF-8
// byte-order mark at the start of the text is skipped when reading and kept when editing.

// Removes spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view text);

// The value of `key` in `section`, or nothing if the section or the key is missing.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The text with `key` in `section` set to `value`. An existing key line is replaced where it
// stands, a missing key is added after the last non-blank line of its section, and a missing
// section is appended at the end. The lines written end with CRLF; every other byte is kept.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace vscope
