#pragma once
// One cashier loss-prevention case as the cash playback dialog holds it and
// hands it to the main window for a picture of the case (WM_UI_CASH_SNAPSHOT).
#include <cstdint>

struct CashCase {
  int32_t nStoreId;
  int32_t nDeviceId;
  int32_t nChannel;
  int64_t llTradeTime;  // seconds since 1970, from the trade time text
  char achTradeId[32];  // the receipt's key (UTF-8, NUL-terminated)
  char achTradeNumber[256];
  char achTradeTimeText[32];  // local "year-month-day hour:minute:second"
  int32_t nCaseType;
  int32_t nCaseStatus;  // 0 no event action, 1 an event may be created, 2 an event exists
  int32_t nEventId;
};
