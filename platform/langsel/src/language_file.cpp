/*
 * Cuts the bytes of a language file into lines and turns each good one into an entry of a
 * key-to-text map. A line passes a chain of checks in turn: blank or comment, '=' present, key
 * characters, UTF-8, escapes. The first one it fails yields a reason, which is stored with the
 * line's number while parsing goes on, so a bad line costs nothing but itself.
 */
#include "language_file.h"

#include "vexor/base/text.h"

namespace langsel {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

bool IsValidKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!IsKeyCharacter(c)) return false;
  }
  return true;
}

// A UTF-8 text survives the round trip through UTF-16 unchanged exactly
// when it is well formed (bad sequences come back as U+FFFD).
bool IsValidUtf8(std::string_view text) { return vexbase::Utf16ToUtf8(vexbase::Utf8ToUtf16(text)) == text; }

// Resolves \r, \n, \t and \\; false on any other escape or a trailing backslash.
bool Unescape(std::string_view raw, std::string& out) {
  out.clear();
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out.push_back(raw[i]);
      continue;
    }
    if (++i == raw.size()) return false;
    switch (raw[i]) {
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      default: return false;
    }
  }
  return true;
}

// Takes one line; returns the reason it was skipped, or empty when taken.
std::string TakeLine(std::string_view line, TextMap& texts) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == '#') return {};
  // The first '=' splits the line, so "K=a=b=c" gives the key "K" and the text "a=b=c".
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "no '=' in the line";
  const std::string_view key = TrimBlanks(line.substr(0, equals));
  if (!IsValidKey(key)) return "the key is empty or has characters other than letters, digits, '_', '.', '-'";
  const std::string_view raw = line.substr(equals + 1);
  if (!IsValidUtf8(raw)) return "the text is not valid UTF-8";
  std::string text;
  if (!Unescape(raw, text)) return "unknown escape (only \\r, \\n, \\t and \\\\ are known)";
  // Assigning, not inserting, lets a later line of the same key replace the earlier text.
  texts[std::string(key)] = std::move(text);
  return {};
}

}  // namespace

ParsedFile ParseLanguageFile(std::string_view content) {
  ParsedFile parsed;
  // A byte order mark left in place would become part of the first key, which would then fail the
  // key check.
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
  int lineNumber = 0;
  while (!content.empty()) {
    ++lineNumber;
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // The last line may lack a line feed; there `end + 1` would wrap to 0, nothing would be
    // removed and the loop would not end.
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::string reason = TakeLine(line, parsed.texts); !reason.empty()) {
      parsed.skipped.push_back(SkippedLine{lineNumber, std::move(reason)});
    }
  }
  return parsed;
}

}  // namespace langsel
