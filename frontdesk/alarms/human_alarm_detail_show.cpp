/*
 * Holds one process-wide callback that shows an alarm's detail: SetDetailShow swaps it and returns
 * the previous one, ShowDetail reports false while none is set.
 */
#include "alarms/human_alarm_detail_show.h"

namespace human_alarm {
namespace {

DetailShow g_humanDetailShow = nullptr;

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
