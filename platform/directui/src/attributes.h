#pragma once
// Parsing of attribute values as layouts write them, and the small text
// helpers the controls share.
#include <string>
#include <string_view>

#include "vexor/directui/ui_defs.h"
#include "vexor/gfx/geometry.h"

namespace DirectUICore::detail {

// Numbers in attributes are held to +-kMaxLayoutNumber (far beyond any
// screen), so a layout's sizes and positions can be added up and scaled
// without overflowing whatever a layout file holds.
constexpr int kMaxLayoutNumber = 1000000;

// "l,t,r,b" (missing parts 0).
RECT ParseRect(const wchar_t* value);
// "cx,cy".
SIZE ParseSize(const wchar_t* value);
int ParseInt(const wchar_t* value);
bool ParseBool(const wchar_t* value);
// "#AARRGGBB", "#RRGGBB" or "0x..."; 0 when malformed.
DWORD ParseColor(const wchar_t* value);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
std::wstring ToLower(std::wstring_view text);
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Whether a text is a language key ("STRING_..."), and its current text.
bool IsLanguageKey(std::wstring_view text);
std::wstring LanguageText(std::wstring_view key);

vexgfx::Rect ToGfx(const RECT& rc);
bool Intersects(const RECT& a, const RECT& b);
bool Contains(const RECT& rc, POINT pt);

}  // namespace DirectUICore::detail
