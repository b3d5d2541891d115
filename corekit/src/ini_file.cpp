#include "corekit/ini_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <list>
#include <new>
#include <vector>

#include "text_cut.h"
#include "vexor/base/damaged_files.h"
#include "vexor/base/folders.h"
#include "vexor/base/text.h"

namespace {

enum class LineKind : unsigned char { kSection = 1, kKey = 2, kOther = 3 };

// Longest piece a physical line is read as; the rest becomes further lines.
constexpr size_t kMaxLineChars = 254;
constexpr size_t kMaxPathUnits = 511;
constexpr size_t kMaxNameBytes = 128;
constexpr size_t kMaxValueBytes = 128;
constexpr size_t kMaxCommentBytes = 255;
constexpr size_t kMaxNewLineBytes = 255;

bool PathUsable(const std::string& path) {
  return !path.empty() && vexbase::Utf8ToUtf16(path).size() <= kMaxPathUnits;
}

// The kind is decided by the part before the first ';'.
LineKind Classify(const std::string& text) {
  const std::string head = text.substr(0, text.find(';'));
  if (head.find('[') != std::string::npos && head.find(']') != std::string::npos) return LineKind::kSection;
  if (head.find('=') != std::string::npos) return LineKind::kKey;
  return LineKind::kOther;
}

// A text as one line: everything from its first line break on is dropped.
std::string OneLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (!PathUsable(path)) return bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

// A file that starts with the UTF-16LE byte-order mark (the installed
// programs' checksum list) is read as UTF-8 text without the mark.
std::string AsUtf8Text(const std::string& bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
    return bytes;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return vexbase::Utf16ToUtf8(units);
}

// The parts of a key line: name before the first '=', value up to the
// comment (from the first ';'), comment to the end; none of them trimmed.
struct KeyParts {
  std::string name, value, comment;
};

KeyParts SplitKeyLine(const std::string& text) {
  const size_t semicolon = text.find(';');
  const std::string body = text.substr(0, semicolon);
  const size_t equals = body.find('=');
  KeyParts parts;
  parts.name = body.substr(0, equals);
  parts.value = equals == std::string::npos ? std::string() : body.substr(equals + 1);
  parts.comment = semicolon == std::string::npos ? std::string() : text.substr(semicolon);
  return parts;
}

}  // namespace

struct IniLine {
  LineKind kind;
  std::string text;
};

namespace {

bool Unreadable(const IniLine& line) {
  if (line.kind != LineKind::kOther) return false;
  const size_t first = line.text.find_first_not_of(" \t");
  return first != std::string::npos && line.text[first] != ';';
}

}  // namespace

struct IniLines {
  using List = std::list<IniLine>;
  List lines;
  // Lines of the file that are neither a section, a key, a comment nor
  // blank, which no read finds (a file cut short ends in one).
  int unreadable = 0;
  int firstUnreadableLine = 0;  // 1-based, in the file's own lines

  void Load(const std::string& bytes);
  List::iterator FindSection(const std::string& section);
  List::iterator FindKey(List::iterator header, const std::string& key);
  void Add(List::iterator before, std::string text) {
    const LineKind kind = Classify(text);
    lines.insert(before, IniLine{kind, std::move(text)});
  }
};

// Reads as the C library reads a text file in pieces of at most 254
// characters: CR LF counts as one line feed, and a piece ends after its line
// feed or when it is full (a full piece's line feed makes an empty piece).
void IniLines::Load(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text.push_back(bytes[i]);
  size_t pos = 0;
  int number = 1;
  while (pos < text.size()) {
    const size_t feed = text.find('\n', pos);
    const size_t lineEnd = feed == std::string::npos ? text.size() : feed;
    const size_t take = std::min(lineEnd - pos, kMaxLineChars);
    Add(lines.end(), text.substr(pos, take));
    if (Unreadable(lines.back()) && unreadable++ == 0) firstUnreadableLine = number;
    pos += take;
    if (pos == lineEnd && feed != std::string::npos && take < kMaxLineChars) ++pos;
    if (pos > lineEnd) ++number;
  }
}

IniLines::List::iterator IniLines::FindSection(const std::string& section) {
  const std::string header = "[" + section + "]";
  for (auto it = lines.begin(); it != lines.end(); ++it)
    if (it->kind == LineKind::kSection && vexbase::EqualsIgnoreAsciiCase(it->text, header)) return it;
  return lines.end();
}

IniLines::List::iterator IniLines::FindKey(List::iterator header, const std::string& key) {
  if (header == lines.end()) return lines.end();
  for (auto it = std::next(header); it != lines.end() && it->kind != LineKind::kSection; ++it)
    if (it->kind == LineKind::kKey && vexbase::EqualsIgnoreAsciiCase(SplitKeyLine(it->text).name, key)) return it;
  return lines.end();
}

lIniFile::lIniFile(const std::string& path) : m_pLines(std::make_unique<IniLines>()), m_strPath(path) {
  try {
    m_pLines->Load(AsUtf8Text(ReadAll(path)));
  } catch (const std::bad_alloc&) {
    m_pLines->lines.clear();
  }
  if (m_pLines->unreadable == 0) return;
  // Only where: the lines may hold what must not reach a log.
  const int count = m_pLines->unreadable;
  vexbase::ReportDamagedFile(path, "ignored " + std::to_string(count) + " unreadable line" + (count == 1 ? "" : "s") +
                                       ", the first (line " + std::to_string(m_pLines->firstUnreadableLine) +
                                       ") neither a section, a key nor a comment");
}

lIniFile::~lIniFile() = default;

std::string lIniFile::readString(const std::string& section, const std::string& key, const std::string& defaultValue) {
  const auto found = m_pLines->FindKey(m_pLines->FindSection(section), key);
  return found == m_pLines->lines.end() ? defaultValue : SplitKeyLine(found->text).value;
}

int lIniFile::readInteger(const std::string& section, const std::string& key, int defaultValue) {
  const auto found = m_pLines->FindKey(m_pLines->FindSection(section), key);
  if (found == m_pLines->lines.end()) return defaultValue;
  // atoi's reading, with out-of-range values held at the int limits.
  const long value = std::strtol(SplitKeyLine(found->text).value.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

bool lIniFile::readBool(const std::string& section, const std::string& key, bool defaultValue) {
  const auto found = m_pLines->FindKey(m_pLines->FindSection(section), key);
  if (found == m_pLines->lines.end()) return defaultValue;
  return readInteger(section, key, 0) != 0;
}

void lIniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string sectionText = OneLine(section), keyText = OneLine(key), valueText = OneLine(value);
  auto& lines = m_pLines->lines;
  const auto header = m_pLines->FindSection(sectionText);
  const auto found = m_pLines->FindKey(header, keyText);
  if (found != lines.end()) {
    const KeyParts old = SplitKeyLine(found->text);
    // The line keeps its kind: only a reload classifies again.
    found->text = corekit::CutText(old.name, kMaxNameBytes) + "=" + corekit::CutText(valueText, kMaxValueBytes) +
                  corekit::CutText(old.comment, kMaxCommentBytes);
  } else if (header != lines.end()) {
    lines.insert(std::next(header), IniLine{LineKind::kKey, corekit::CutText(keyText, kMaxNewLineBytes) + "=" +
                                                                corekit::CutText(valueText, kMaxNewLineBytes)});
  } else {
    lines.push_back(IniLine{LineKind::kSection, corekit::CutText("[" + sectionText + "]", kMaxNewLineBytes)});
    lines.push_back(IniLine{LineKind::kKey, corekit::CutText(keyText + "=" + valueText, kMaxNewLineBytes)});
  }
}

void lIniFile::writeInteger(const std::string& section, const std::string& key, int value) {
  writeString(section, key, std::to_string(value));
}

void lIniFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

bool lIniFile::updateToFile() {
  if (!PathUsable(m_strPath)) return false;
  std::string text;
  for (const IniLine& line : m_pLines->lines) text.append(line.text).append("\r\n");
  // Replaced whole: a write the disk cannot take keeps the previous file.
  return vexbase::ReplaceFileContents(m_strPath, text);
}

bool lIniFile::findSection(const std::string& section) {
  return m_pLines->FindSection(section) != m_pLines->lines.end();
}

std::vector<std::string> lIniFile::sectionNames() const {
  std::vector<std::string> names;
  for (const IniLine& line : m_pLines->lines) {
    const std::string& text = line.text;
    if (line.kind == LineKind::kSection && text.size() >= 2 && text.front() == '[' && text.back() == ']')
      names.push_back(text.substr(1, text.size() - 2));
  }
  return names;
}

std::vector<int> lIniFile::numberedSections(const std::string& prefix, int below) const {
  constexpr size_t kMaxIntDigits = 10;
  std::vector<int> numbers;
  for (const std::string& name : sectionNames()) {
    if (name.size() <= prefix.size() || !vexbase::EqualsIgnoreAsciiCase(name.substr(0, prefix.size()), prefix)) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > kMaxIntDigits || (digits.size() > 1 && digits[0] == '0')) continue;
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) continue;
    const long long n = std::atoll(digits.c_str());
    if (n < below) numbers.push_back(static_cast<int>(n));
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

void lIniFile::clear() { m_pLines->lines.clear(); }
