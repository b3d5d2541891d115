/*
 * Matches a name against a wildcard keyword in three forms: the name itself, the initials of its
 * characters, and their full syllables. IsSearchMatch tries them in that order and stops at the
 * first hit. Initials come from a process-wide table behind a mutex, which LoadPinyinTable must
 * fill first; until then non-ASCII characters drop out of that form. Syllables come from the
 * built-in tables through GB2312 codes and need no loading. BuildSearchPattern and
 * GetPinyinInitials share the marks around alternative initials, so they must change together.
 */
#include "base/helpers/pinyin_search.h"

#include <iconv.h>
#include <vexor/base/text.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "base/helpers/app_paths.h"

namespace {

// A range runs from firstCode up to the next entry's firstCode, so the entries must stay in
// ascending order for the lookup in QuweiToPinyin.
struct PinyinRange {
  int firstCode;
  const char* syllable;
};

#include "base/helpers/pinyin_syllables.inc"

// Codes are area times 100 plus position, so 5589 is area 55, position 89.
constexpr int kLevel1Last = 5589;
constexpr int kLevel2First = 5601;
constexpr int kLevel2Last = 8794;
constexpr size_t kInitialsNameLimit = 1023;
constexpr size_t kSyllableBytesLimit = 1024;
constexpr uint8_t kScrambleKey = 0x5C;
constexpr uint8_t kScrambleShift = 0x17;
// A character with the initials c and z is written as mark, c, split, z, mark. Control characters
// are used because they are unlikely to occur in a name.
constexpr wchar_t kAlternativesMark = L'\x07';
constexpr wchar_t kAlternativeSplit = L'\x08';

struct PinyinInitialsTable {
  std::mutex lock;
  std::map<char16_t, std::set<char>> initials;
};

PinyinInitialsTable& InitialsTable() {
  // The table is never deleted, so it remains usable while other static objects are being
  // destroyed at exit.
  static PinyinInitialsTable* table = new PinyinInitialsTable();
  return *table;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks the unscrambled text one UTF-16 unit at a time: a line starts with
// its letter, every unit after the first space belongs to that letter.
void ParseInitialsText(const std::string& text, std::map<char16_t, std::set<char>>& out) {
  char16_t letter = u'a';
  bool lineStart = true;
  bool afterSpace = false;
  // Starts after the two-byte order mark that LoadPinyinTable has checked; an odd byte at the end
  // is ignored.
  for (size_t at = 2; at + 1 < text.size(); at += 2) {
    const auto unit = static_cast<char16_t>(static_cast<uint8_t>(text[at]) | static_cast<uint8_t>(text[at + 1]) << 8);
    if (unit == u'\r' || unit == u'\n') {
      lineStart = true;
      afterSpace = false;
    } else if (unit == u' ') {
      afterSpace = true;
    } else if (lineStart) {
      // The letter only moves forward. A line that starts with anything else keeps the previous
      // line's letter.
      if (unit >= letter && unit <= u'z') letter = unit;
      lineStart = false;
    } else if (afterSpace) {
      out[unit].insert(static_cast<char>(letter));
    }
  }
}

std::wstring EscapeRegexCharacters(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    // The wildcards * and ? are left alone here, because BuildSearchPattern still has to translate
    // them.
    if (std::wstring_view(L"\\^$+{}|()[].").find(c) != std::wstring_view::npos) out += L'\\';
    out += c;
  }
  return out;
}

// The expression of the last keyword, kept per thread: a list search tries
// one keyword on every row.
const std::wregex* CompiledPattern(const std::wstring& keyword) {
  thread_local std::wstring lastKeyword;
  thread_local std::unique_ptr<std::wregex> lastPattern;
  thread_local bool compiled = false;
  // The flag is needed because an empty first keyword equals the initial lastKeyword. A keyword
  // that fails to compile is remembered too, as a null pattern, and is not compiled again for each
  // row.
  if (!compiled || keyword != lastKeyword) {
    lastKeyword = keyword;
    compiled = true;
    try {
      lastPattern = std::make_unique<std::wregex>(BuildSearchPattern(keyword), std::regex::ECMAScript);
    } catch (const std::regex_error&) {
      lastPattern.reset();
    }
  }
  return lastPattern.get();
}

bool PatternFinds(const std::wregex& pattern, const std::wstring& text) {
  try {
    return std::regex_search(text, pattern);
  } catch (const std::regex_error&) {
    // A search can throw when an expression grows too complex for the text; that counts as no
    // match.
    return false;
  }
}

// One character in GB2312 (two bytes), or empty when it has no code there.
std::string CharToGb2312(wchar_t character) {
  // A converter carries state and cannot be used by two threads at once, so each thread opens its
  // own.
  thread_local iconv_t converter = iconv_open("GB2312", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string();
  std::string utf8 = vexbase::WideToUtf8(std::wstring(1, character));
  char out[8];
  char* inPtr = utf8.data();
  size_t inLeft = utf8.size();
  char* outPtr = out;
  size_t outLeft = sizeof(out);
  // Returns the converter to its initial state, so an earlier failed conversion cannot affect this
  // one.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::string();
  return std::string(out, outPtr);
}

}  // namespace

std::string ScramblePinyinTable(std::string bytes) {
  // The addition wraps within a byte, so every value can be restored: 0xFF becomes 0xA3, then
  // 0xBA, and UnscramblePinyinTable subtracts and applies the key in the opposite order.
  for (char& b : bytes) b = static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(b) ^ kScrambleKey) + kScrambleShift);
  return bytes;
}

std::string UnscramblePinyinTable(std::string bytes) {
  for (char& b : bytes) b = static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(b) - kScrambleShift) ^ kScrambleKey);
  return bytes;
}

bool LoadPinyinTable() {
  PinyinInitialsTable& table = InitialsTable();
  std::lock_guard<std::mutex> hold(table.lock);
  if (!table.initials.empty()) return true;
  const std::filesystem::path path = vexbase::WideToUtf8(GetDataFolderPath() + L"pytable.txt");
  std::error_code failed;
  // An existing copy in the data folder wins, so a newer shipped table is not picked up while that
  // copy remains.
  if (!std::filesystem::exists(path, failed)) {
    const std::filesystem::path shipped = vexbase::WideToUtf8(GetModulePath() + L"pytable.txt");
    if (!std::filesystem::is_regular_file(shipped, failed)) return false;
    std::filesystem::create_directories(path.parent_path(), failed);
    std::filesystem::copy_file(shipped, path, failed);
    if (failed) return false;
  }
  // Unscrambled in memory: no plain copy of the table lands on disk.
  const std::string text = UnscramblePinyinTable(ReadWholeFile(path));
  // Only text starting with the little-endian UTF-16 order mark is accepted, which also turns away
  // an unreadable file, since that reads as empty.
  if (text.size() < 2 || static_cast<uint8_t>(text[0]) != 0xFF || static_cast<uint8_t>(text[1]) != 0xFE) return false;
  ParseInitialsText(text, table.initials);
  return true;
}

void UnloadPinyinTable() {
  PinyinInitialsTable& table = InitialsTable();
  std::lock_guard<std::mutex> hold(table.lock);
  table.initials.clear();
}

std::string GetCharInitials(wchar_t character) {
  // The keys have 16 bits; without this test a wider character would be cut down to another
  // character's key.
  if (character > 0xFFFF) return std::string();
  PinyinInitialsTable& table = InitialsTable();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.initials.find(static_cast<char16_t>(character));
  return found == table.initials.end() ? std::string() : std::string(found->second.begin(), found->second.end());
}

std::string QuweiToPinyin(int code) {
  if (code >= kPinyinLevel1[0].firstCode && code <= kLevel1Last) {
    const PinyinRange* in = &kPinyinLevel1[0];
    for (const PinyinRange& range : kPinyinLevel1) {
      // Stops at the first range that begins beyond the code, leaving the last one that begins at
      // or before it.
      if (range.firstCode > code) break;
      in = &range;
    }
    return in->syllable;
  }
  const int area = code / 100;
  const int position = code % 100;
  if (code < kLevel2First || code > kLevel2Last || position < 1 || position > 94) return "?";
  // Each area fills 94 consecutive slots: 5601 gives index 0 and 5702 gives 95. The range test
  // above keeps the index from going negative.
  const char* syllable = kPinyinLevel2[(area - kLevel2First / 100) * 94 + position - 1];
  return *syllable ? syllable : "?";
}

std::wstring BuildSearchPattern(const std::wstring& keyword) {
  std::wstring q = keyword;
  auto isWildcard = [](wchar_t c) { return c == L'*' || c == L'?'; };
  // A plain keyword is found anywhere in the name: "ab" becomes "*ab*". A wildcard typed at either
  // end replaces the one added there, so "a?" requires exactly one character after the a.
  if (!q.empty() && !isWildcard(q.front())) q.insert(q.begin(), L'*');
  if (q.size() > 1 && !isWildcard(q.back())) q += L'*';
  // Escaping has to precede the anchors and the wildcard expansion, or their own special
  // characters would be escaped as well.
  q = EscapeRegexCharacters(q);
  if (q.empty()) q = L"*";
  q = L"^" + q + L"$";
  std::wstring expanded;
  for (wchar_t c : q) {
    if (c == L'*') {
      expanded += L".*";
    } else if (c == L'?') {
      expanded += L'.';
    } else {
      expanded += c;
    }
  }
  std::wstring out;
  for (wchar_t c : expanded) {
    // A letter matches itself or a marked group containing it, so for a character with the
    // initials c and z either letter is a hit.
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) {
      out += L'(';
      out += c;
      out += L'|';
      out += kAlternativesMark;
      out += L".*";
      out += c;
      out += L".*";
      out += kAlternativesMark;
      out += L')';
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring GetPinyinInitials(const std::wstring& name) {
  std::wstring out;
  const std::wstring used = name.substr(0, kInitialsNameLimit);
  for (wchar_t c : used) {
    if (c < 128) {
      out += c;
      continue;
    }
    const std::string letters = GetCharInitials(c);
    if (letters.size() == 1) {
      out += static_cast<wchar_t>(letters[0]);
    } else if (letters.size() > 1) {
      out += kAlternativesMark;
      for (size_t i = 0; i < letters.size(); ++i) {
        if (i) out += kAlternativeSplit;
        out += static_cast<wchar_t>(letters[i]);
      }
      out += kAlternativesMark;
    }
  }
  return out;
}

std::wstring GetPinyinSyllables(const std::wstring& name) {
  // The name in GB2312; a character GB2312 lacks is left out.
  std::string gb;
  for (wchar_t c : name) {
    if (c < 128) {
      gb += static_cast<char>(c);
    } else {
      gb += CharToGb2312(c);
    }
    // An overlong name gives up this form entirely, and IsSearchMatch treats the empty result as
    // no match.
    if (gb.size() > kSyllableBytesLimit) return std::wstring();
  }
  std::wstring out;
  for (size_t at = 0; at < gb.size(); ++at) {
    const auto first = static_cast<uint8_t>(gb[at]);
    if (first < 128) {
      out += static_cast<wchar_t>(first);
      continue;
    }
    if (at + 1 < gb.size() && first > 160 && static_cast<uint8_t>(gb[at + 1]) > 160) {
      // Subtracts 160 from each byte: 176 and 161 give 17600 + 161 - 16160 = 1601, which is area
      // 16, position 1.
      out += vexbase::Utf8ToWide(QuweiToPinyin(first * 100 + static_cast<uint8_t>(gb[at + 1]) - 16160));
      // Steps over the pair's second byte; the loop itself advances past the first.
      ++at;
    }
  }
  return out;
}

bool IsSearchMatch(const std::wstring& name, const std::wstring& keyword) {
  // An empty name matches nothing, not even an empty keyword, whose pattern accepts any other
  // single-line name.
  if (name.empty()) return false;
  const std::wregex* pattern = CompiledPattern(keyword);
  if (!pattern) return false;
  if (PatternFinds(*pattern, name)) return true;
  const std::wstring initials = GetPinyinInitials(name);
  if (!initials.empty() && PatternFinds(*pattern, initials)) return true;
  const std::wstring syllables = GetPinyinSyllables(name);
  return !syllables.empty() && PatternFinds(*pattern, syllables);
}
