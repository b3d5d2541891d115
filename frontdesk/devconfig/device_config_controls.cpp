/*
 * Maps a layout class name, matched exactly and case-sensitively, to a newly allocated control;
 * null or unknown names give null.
 */
#include "devconfig/device_config_controls.h"

#include <cwchar>

#include "devconfig/keliu_draw_area_ui.h"
#include "devconfig/week_period_ui.h"

DirectUICore::CControlUI* CreateDeviceConfigControl(LPCWSTR className) {
  if (!className) return nullptr;
  if (std::wcscmp(className, L"KeliuDrawArea") == 0) return new CKeliuDrawAreaUI;
  if (std::wcscmp(className, L"WeekPeriod") == 0) return new CWeekPeriodUI;
  return nullptr;
}
