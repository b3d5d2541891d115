/*
 * Holds what the alarm tab, the settings tab and the log share without needing the page object:
 * the quick-date button names, pager button states, the plan state combo and small text and time
 * conversions.
 */
#include "alarms/human_alarms/human_alarm_page_parts.h"

#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>

#include "base/helpers/text_convert.h"
#include "ui/lang_text.h"

namespace human_alarm_parts {

const wchar_t* kAlarmQuickNames[] = {L"btnHumanOne",      L"btnHumanSeven",    L"btnHumanWeek", L"btnHumanMonth",
                                     L"btnHumanPreMonth", L"btnHumanThrMonth", nullptr};
const wchar_t* kOpQuickNames[] = {L"btnHumanOpOne",      L"btnHumanOpSeven",    L"btnHumanOpWeek", L"btnHumanOpMonth",
                                  L"btnHumanOpPreMonth", L"btnHumanOpThrMonth", nullptr};

// Buttons are ordered first, previous, next, last. Page 1 of 3 enables only the last two, and zero
// pages disables all four. `page` is not range-checked here.
void SetPagerButtons(const wchar_t* const (&buttons)[4], int totalPages, int page,
                     const std::function<void(const wchar_t*, bool)>& enable) {
  const bool any = totalPages >= 1;
  const bool back = any && page != 1;
  const bool forward = any && page != totalPages;
  enable(buttons[0], back);
  enable(buttons[1], back);
  enable(buttons[2], forward);
  enable(buttons[3], forward);
}

// The tag, not the position, carries the state: 2 all, 0 protecting, 1 removed. SelectItem(0)
// picks the first entry, so the start value is tag 2.
void FillStateCombo(DirectUICore::CControlUI* control) {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(control);
  if (!combo) return;
  combo->RemoveAll();
  combo->AddItem(LangKey("STRING_ALL_MD"), 2);
  combo->AddItem(LangKey("STRING_STATE_PROTECTING"), 0);
  combo->AddItem(LangKey("STRING_STATE_REMOVAL"), 1);
  combo->SelectItem(0, false, false);
}

// Falls back to 2, meaning all, when there is no combo or no selection.
int SelectedStateTag(DirectUICore::CControlUI* control) {
  auto* combo = dynamic_cast<DirectUICore::CComboUI*>(control);
  if (!combo || combo->GetCurSel() < 0) return 2;
  DirectUICore::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
  return item ? static_cast<int>(item->GetTag()) : 2;
}

std::wstring FieldText(const char* text, size_t size) { return Utf8ToCString(vexbase::FieldText(text, size).c_str()); }

int64_t NowSeconds() { return static_cast<int64_t>(vexbase::Clock().WallTimeMs() / 1000); }

}  // namespace human_alarm_parts
