#pragma once
// The day a calendar holds as the client's broken-down local time (its
// midnight: the time fields stay 0).
#include <vexor/directui/calendar.h>

#include <cstdint>

#include "base/helpers/local_date.h"

inline LocalSystemTime CalendarDay(const DirectUICore::UIDate& date) {
  LocalSystemTime day{};
  day.wYear = static_cast<uint16_t>(date.year);
  day.wMonth = static_cast<uint16_t>(date.month);
  day.wDay = static_cast<uint16_t>(date.day);
  return day;
}
