#pragma once
// The online check's modify-all menu (layout "MODIFY_DEFAULT_MENU.xml"):
// its three commands, the confirmation each asks, and the pass/fail score
// line written after a command changed every row.
#include <string>

namespace inspection {

inline constexpr wchar_t kModifyAllMenuLayout[] = L"MODIFY_DEFAULT_MENU.xml";
inline constexpr wchar_t kModifyAllMaxElement[] = L"menu_modify_max";
inline constexpr wchar_t kModifyAllMinElement[] = L"menu_modify_min";
inline constexpr wchar_t kModifyAllClearElement[] = L"menu_modify_clear";

enum class ModifyAllCommand { kNone, kHighest, kLowest, kClear };

// The command of a menu element's name ("menu_modify_max", "_min", "_clear").
ModifyAllCommand ModifyAllCommandOf(const std::wstring& elementName);
// The confirmation text's key of a command; empty for kNone.
std::string ModifyAllConfirmKey(ModifyAllCommand command);

// A pass/fail check's score line: "eligible/valid" and the rate, 0 when no
// row is valid.
struct PassFailLine {
  std::wstring counts;
  float rate = 0;
};
PassFailLine PassFailLineOf(int eligible, int valid);

}  // namespace inspection
