#pragma once
// The loss-prevention page's text fields that show a placeholder while
// empty: the flagged-trades tab's and the till-house tab's, their colours,
// and whether a field's text is the user's. GUI thread only.
#include <vexor/win32/win_types.h>

#include <string>

inline constexpr DWORD kCashProtectHint = 0xFFBBBBBB;
inline constexpr DWORD kCashProtectInk = 0xFF333333;

struct CashProtectField {
  const wchar_t* name;
  const char* placeholder;
};
inline constexpr CashProtectField kCashProtectFields[] = {{L"etCashePos", "STRING_INPUT_PLEASE"},
                                                          {L"etCasheCard", "STRING_INPUT_PLEASE"},
                                                          {L"etProductName", "STRING_PLEASE_ENTER_NAME_PRODUCT"}};
inline constexpr CashProtectField kCashProtectHouseFields[] = {{L"etCashhPos", "STRING_INPUT_PLEASE"},
                                                               {L"etCashhCard", "STRING_INPUT_PLEASE"}};

// The language key of a field's placeholder, or null for another control.
const char* CashProtectPlaceholderOf(const std::wstring& name);
// A field's text as the rules that judge it take it.
std::u16string CashProtectU16(const std::wstring& text);
