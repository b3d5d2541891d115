#pragma once
// The way the human-alarm page and tip open an alarm's detail dialog: the
// detail dialog's Show by default; tests may put another in its place.
// GUI thread only.
#include <apigate/human_alarm_records.h>
#include <vexor/win32/win_types.h>

namespace human_alarm {

using DetailShow = void (*)(HWND parent, const SdkHumanAlarmInfo& alarm);

// Replaces the registered Show (null: none); returns the previous one.
DetailShow SetDetailShow(DetailShow show);
// Opens the detail of `alarm` over `parent`; false when no Show is registered.
bool ShowDetail(HWND parent, const SdkHumanAlarmInfo& alarm);

}  // namespace human_alarm
