#pragma once
// Pieces the human-alarm page's source files share: the quick-range
// button names of the two date filters, the pager rule, the plan-state
// filter's entries, the service's text fields and the clock's time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace DirectUICore {
class CControlUI;
}

namespace human_alarm_parts {

// Null-terminated, in button order (today ... nearly 3 months).
extern const wchar_t* kAlarmQuickNames[];
extern const wchar_t* kOpQuickNames[];

// First and previous enabled unless on page 1, next and last unless on the
// last page, all four off without pages. `buttons`: begin, pre, next, end.
void SetPagerButtons(const wchar_t* const (&buttons)[4], int totalPages, int page,
                     const std::function<void(const wchar_t*, bool)>& enable);
// The three entries of the plan-state combo box (tags 2 all, 0 protecting,
// 1 removal), the first selected.
void FillStateCombo(DirectUICore::CControlUI* combo);
// The tag of the combo box's selected entry (2 when none).
int SelectedStateTag(DirectUICore::CControlUI* combo);
// A fixed-size UTF-8 field of a service record as text.
std::wstring FieldText(const char* text, size_t size);
// The clock's wall time in seconds.
int64_t NowSeconds();

}  // namespace human_alarm_parts
