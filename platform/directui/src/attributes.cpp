/*
 * Turns the attribute texts of a layout into numbers, rectangles, colours and flags, and compares
 * and converts texts for the controls. Malformed or missing input gives zero or false rather than
 * an error, so a control cannot tell it from a written zero.
 */
#include "attributes.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "vexor/base/text.h"
#include "vexor/gfx/color.h"
#include "vexor/langsel/language_table.h"

namespace DirectUICore::detail {

namespace {

// wcstol already stops at the limits of long for longer numbers, so these end at plus or minus
// kMaxLayoutNumber too.
int Clamped(long v) { return static_cast<int>(std::clamp<long>(v, -kMaxLayoutNumber, kMaxLayoutNumber)); }

// Reads one number and moves `p` past it and the commas and spaces behind it, ready for the next
// call. In ParseRect "4, 8" gives left 4 and top 8; `p` then rests on the terminator, where wcstol
// finds nothing and right and bottom become 0. A null `p` stays null.
int NextNumber(const wchar_t*& p) {
  if (!p) return 0;
  wchar_t* end = nullptr;
  const long v = std::wcstol(p, &end, 10);
  p = end;
  while (*p == L',' || *p == L' ') ++p;
  return Clamped(v);
}

}  // namespace

RECT ParseRect(const wchar_t* value) {
  const wchar_t* p = value;
  RECT rc{};
  rc.left = NextNumber(p);
  rc.top = NextNumber(p);
  rc.right = NextNumber(p);
  rc.bottom = NextNumber(p);
  return rc;
}

SIZE ParseSize(const wchar_t* value) {
  const wchar_t* p = value;
  SIZE sz{};
  sz.cx = NextNumber(p);
  sz.cy = NextNumber(p);
  return sz;
}

int ParseInt(const wchar_t* value) { return value ? Clamped(std::wcstol(value, nullptr, 10)) : 0; }

bool ParseBool(const wchar_t* value) { return value && (EqualsNoCase(value, L"true") || EqualsNoCase(value, L"1")); }

DWORD ParseColor(const wchar_t* value) {
  if (!value) return 0;
  return vexgfx::ParseColor(ToUtf8(value)).value_or(0);
}

// Folds case for ASCII letters alone; other characters must match exactly. The views cannot be
// built from a null pointer, so callers check for null first, as ParseBool does.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x < 128) x = static_cast<wchar_t>(std::towlower(x));
    if (y < 128) y = static_cast<wchar_t>(std::towlower(y));
    if (x != y) return false;
  }
  return true;
}

std::wstring ToLower(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) {
    if (c < 128) c = static_cast<wchar_t>(std::towlower(c));
  }
  return out;
}

std::string ToUtf8(std::wstring_view text) { return vexbase::WideToUtf8(text); }
std::wstring FromUtf8(std::string_view text) { return vexbase::Utf8ToWide(text); }

// The bare prefix, 7 characters long, is not a key.
bool IsLanguageKey(std::wstring_view text) { return text.size() > 7 && text.substr(0, 7) == L"STRING_"; }

std::wstring LanguageText(std::wstring_view key) { return langsel::CurrentLanguage().WideText(ToUtf8(key)); }

vexgfx::Rect ToGfx(const RECT& rc) { return vexgfx::Rect{rc.left, rc.top, rc.right, rc.bottom}; }

// Rectangles that merely touch do not intersect: 0 to 10 and 10 to 20 share no pixel, as right and
// bottom lie outside.
bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace DirectUICore::detail
