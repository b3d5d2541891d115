/*
 * Turns a menu element's name into a command and the command into the key of its confirmation
 * text, and formats the pass/fail score line. Unknown names end as kNone, which has an empty key.
 */
#include "inspection/online_check/online_check_modify_menu.h"

namespace inspection {

ModifyAllCommand ModifyAllCommandOf(const std::wstring& elementName) {
  if (elementName == kModifyAllMaxElement) return ModifyAllCommand::kHighest;
  if (elementName == kModifyAllMinElement) return ModifyAllCommand::kLowest;
  if (elementName == kModifyAllClearElement) return ModifyAllCommand::kClear;
  return ModifyAllCommand::kNone;
}

std::string ModifyAllConfirmKey(ModifyAllCommand command) {
  switch (command) {
    case ModifyAllCommand::kHighest: return "STRING_MODIFY_ALL_MAX_TIP";
    case ModifyAllCommand::kLowest: return "STRING_MODIFY_ALL_MIN_TIP";
    case ModifyAllCommand::kClear: return "STRING_MODIFY_ALL_CLEAR_TIP";
    case ModifyAllCommand::kNone: break;
  }
  return std::string();
}

PassFailLine PassFailLineOf(int eligible, int valid) {
  PassFailLine line;
  line.counts = std::to_wstring(eligible) + L"/" + std::to_wstring(valid);
  // Multiplied as float, so 3 of 4 gives 75; without valid rows the division is skipped.
  line.rate = valid > 0 ? static_cast<float>(eligible) * 100.0f / static_cast<float>(valid) : 0.0f;
  return line;
}

}  // namespace inspection
