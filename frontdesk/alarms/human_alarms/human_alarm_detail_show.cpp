/*
 * Keeps one function pointer through which ShowDetail opens an alarm's detail, so callers need not
 * name the dialog; SetDetailShow swaps the pointer and hands back the old one for putting back
 * later.
 */
#include "alarms/human_alarms/human_alarm_detail_show.h"

#include "alarms/human_alarms/human_alarm_detail_dlg.h"

namespace human_alarm {
namespace {

void ShowHumanDetailDialog(HWND parent, const SdkHumanAlarmInfo& alarm) {
  CHumanAlarmDetailDlg::ShowHumanAlarmDetail(parent, alarm);
}

DetailShow g_humanDetailShow = &ShowHumanDetailDialog;

}  // namespace

DetailShow SetDetailShow(DetailShow show) {
  const DetailShow previous = g_humanDetailShow;
  g_humanDetailShow = show;
  return previous;
}

bool ShowDetail(HWND parent, const SdkHumanAlarmInfo& alarm) {
  if (!g_humanDetailShow) return false;
  g_humanDetailShow(parent, alarm);
  return true;
}

}  // namespace human_alarm
