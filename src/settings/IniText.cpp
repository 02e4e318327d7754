/*
 * Reads and edits INI text through views of its lines, never copying or reformatting lines it does
 * not change. SplitLines keeps each line's own terminator, so SetIniValue can rebuild the text
 * byte for byte and only the key line it writes ends with CRLF. FindSection finds the first header
 * whose name matches, and FindKey searches only that header's span. A leading byte-order mark is
 * cut off before splitting and, when editing, put back in front of the result.
 */
#include "settings/IniText.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vscope {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Editors on some systems start a UTF-8 file with this mark; it is no part of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Gives the mark or an empty view, so its size, 3 or 0, is the number of bytes to skip.
std::string_view ByteOrderMark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? kByteOrderMark : std::string_view();
}

struct Line {
  std::string_view content;     // without the line end
  std::string_view terminator;  // "\n", "\r\n", or empty for a last line without one
};

// "a\r\nb" gives {"a", "\r\n"} and {"b", ""}. An empty text gives no lines, and a final "\n" adds
// no empty line, so joining every content and terminator gives the text back exactly.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    // The newline > 0 test keeps the index from going before the start of the text.
    const bool crlf = newline > 0 && text[newline - 1] == '\r';
    const auto contentLength = crlf ? newline - 1 : newline;
    lines.push_back(
        {text.substr(0, contentLength), text.substr(contentLength, newline + 1 - contentLength)});
    text.remove_prefix(newline + 1);
  }
  return lines;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// A header without ']' still counts: "[Scales" names "Scales", because find gives npos and substr
// keeps the rest. Anything after ']' is ignored.
std::optional<std::string_view> SectionName(std::string_view content) {
  const auto trimmed = TrimBlanks(content);
  if (!trimmed.starts_with('[')) {
    return std::nullopt;
  }
  const auto name = trimmed.substr(1);
  return TrimBlanks(name.substr(0, name.find(']')));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// The comment marks are tested after trimming, so an indented ";a=b" is still a comment. "  AX = 5
// " gives key "AX" and value "5".
std::optional<KeyLine> ParseKeyLine(std::string_view content) {
  const auto trimmed = TrimBlanks(content);
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos || trimmed.starts_with(';') || trimmed.starts_with('#')) {
    return std::nullopt;
  }
  return KeyLine{TrimBlanks(trimmed.substr(0, equals)), TrimBlanks(trimmed.substr(equals + 1))};
}

// Where a section starts and ends within the lines: its header and one past its last line.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

// A span ends at the next header of any name, or at the last line. Lines before the first header
// belong to no section and are never searched.
std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].content);
    if (name && SameName(*name, section)) {
      std::size_t end = i + 1;
      while (end < lines.size() && !SectionName(lines[end].content)) {
        ++end;
      }
      return SectionSpan{i, end};
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionSpan span,
                                   std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto parsed = ParseKeyLine(lines[i].content);
    if (parsed && SameName(parsed->key, key)) {
      return i;
    }
  }
  return std::nullopt;
}

void AppendLine(std::string& out, const Line& line) {
  out += line.content;
  out += line.terminator;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  // Without this cut, a header on the first line would start with the mark instead of '[' and
  // would not be recognised.
  const auto lines = SplitLines(text.substr(ByteOrderMark(text).size()));
  const auto span = FindSection(lines, section);
  if (!span) {
    return std::nullopt;
  }
  const auto index = FindKey(lines, *span, key);
  if (!index) {
    return std::nullopt;
  }
  return std::string(ParseKeyLine(lines[*index].content)->value);
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::string keyLine(key);
  keyLine += '=';
  keyLine += value;
  keyLine += kLineEnd;

  const auto mark = ByteOrderMark(text);
  const auto body = text.substr(mark.size());
  const auto lines = SplitLines(body);
  std::string out(mark);
  out.reserve(text.size() + keyLine.size() + section.size() + 4);

  const auto span = FindSection(lines, section);
  if (!span) {
    out += body;
    // This makes the new header start on its own line. An empty body gets no line end, so the
    // result starts with the header.
    if (!body.empty() && body.back() != '\n') {
      out += kLineEnd;
    }
    out += '[';
    out += section;
    out += ']';
    out += kLineEnd;
    out += keyLine;
    return out;
  }

  const auto existing = FindKey(lines, *span, key);
  std::size_t insertAfter = span->header;
  if (!existing) {
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
      if (!TrimBlanks(lines[i].content).empty()) {
        insertAfter = i;
      }
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The replacement ends with CRLF, even where the old line ended with LF or had no line end.
    if (existing && i == *existing) {
      out += keyLine;
      continue;
    }
    AppendLine(out, lines[i]);
    if (!existing && i == insertAfter) {
      // A last line without a line end needs one before the new key can follow it.
      if (lines[i].terminator.empty()) {
        out += kLineEnd;
      }
      out += keyLine;
    }
  }
  return out;
}

}  // namespace vscope
