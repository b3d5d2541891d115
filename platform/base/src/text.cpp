/*
 * Converts between UTF-8, UTF-16 and wide text one code point at a time, and handles texts in
 * fixed fields. The decoders advance the position they are given and turn what is malformed into
 * U+FFFD; the encoders append to the output. Each conversion is a loop that joins one of each,
 * with Sanitize standing in for a decoder where wide text comes in.
 */
#include "vexor/base/text.h"

#include <algorithm>
#include <cstring>

namespace vexbase {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point at `pos`, advancing it; malformed input yields
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t extra = 0;
  char32_t cp = 0;
  // The smallest value that needs this many bytes. C0 80 would decode to 0, below 0x80, and is
  // refused as an overlong form.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // pos + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
  // text is caught before it is read.
  if (pos + extra >= s.size()) {
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(c)) {
      // Only the lead byte is given up, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives U+FFFD and then "A".
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
    // U+20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += extra + 1;
  return cp;
}

// Does not check its input; callers pass decoded or sanitized code points, so no surrogate is
// written.
void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t Sanitize(char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void EncodeUtf16(char32_t cp, std::u16string& out) {
  cp = Sanitize(cp);
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

char32_t DecodeUtf16(std::u16string_view s, size_t& pos) {
  const char16_t unit = s[pos++];
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (pos < s.size() && s[pos] >= 0xDC00 && s[pos] <= 0xDFFF) {
      const char16_t low = s[pos++];
      return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    // The unit after a lone high surrogate is not consumed, so it is still decoded on its own.
    return kReplacement;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) return kReplacement;
  return unit;
}

// Byte length of the longest prefix of `text` no longer than `limit` that
// ends on a UTF-8 character boundary.
size_t Utf8PrefixLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[cut] is the first byte left out. For 61 C3 A9 and a limit of 2 it is A9, a continuation,
  // so the cut moves back to 1.
  size_t cut = limit;
  while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
  return cut;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) EncodeUtf16(DecodeUtf8(utf8, pos), out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Three bytes per unit are enough: a surrogate pair takes four bytes for its two units.
  out.reserve(utf16.size() * 3);
  for (size_t pos = 0; pos < utf16.size();) EncodeUtf8(DecodeUtf16(utf16, pos), out);
  return out;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) out.push_back(static_cast<wchar_t>(DecodeUtf8(utf8, pos)));
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 3);
  // Wide text may hold surrogates or values above U+10FFFF, which EncodeUtf8 would write out as
  // they are.
  for (wchar_t c : wide) EncodeUtf8(Sanitize(static_cast<char32_t>(c)), out);
  return out;
}

std::u16string WideToUtf16(std::wstring_view wide) {
  std::u16string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) EncodeUtf16(static_cast<char32_t>(c), out);
  return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
  std::wstring out;
  out.reserve(utf16.size());
  for (size_t pos = 0; pos < utf16.size();) out.push_back(static_cast<wchar_t>(DecodeUtf16(utf16, pos)));
  return out;
}

void CopyToField(std::string_view text, char* field, size_t capacity) {
  if (capacity == 0) return;
  const size_t n = Utf8PrefixLength(text, capacity - 1);
  std::memcpy(field, text.data(), n);
  // Clears the whole rest, not just one unit, so nothing of an earlier, longer text stays in the
  // field.
  std::memset(field + n, 0, capacity - n);
}

void CopyToField(std::u16string_view text, char16_t* field, size_t capacity) {
  if (capacity == 0) return;
  size_t n = std::min(text.size(), capacity - 1);
  // Never leave half of a surrogate pair at the end.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::copy_n(text.data(), n, field);
  std::fill(field + n, field + capacity, u'\0');
}

size_t FieldLength(const char* field, size_t capacity) {
  const void* end = std::memchr(field, 0, capacity);
  // Without a terminator the whole field is the text, so its length is the capacity.
  return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
}

size_t FieldLength(const char16_t* field, size_t capacity) {
  size_t n = 0;
  while (n < capacity && field[n] != u'\0') ++n;
  return n;
}

std::string FieldText(const char* field, size_t capacity) { return std::string(field, FieldLength(field, capacity)); }

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes above 0x7F are left alone, so UTF-8 sequences stay whole and the locale has no say.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  // Folding never changes the length, so texts of different sizes cannot match, and one index
  // serves for both.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace vexbase
