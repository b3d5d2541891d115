/*
 * Turns a layout's tag name into a new control of the matching cash or scan-code class, as a plain
 * chain of name comparisons.
 */
#include "cash/overlay/cash_controls.h"

#include <cwchar>

#include "cash/overlay/cash_pic_ui.h"
#include "cash/overlay/cash_report_ui.h"
#include "cash/protect/cashp_ring_map_ui.h"
#include "cash/protect/cashp_store_report_ui.h"
#include "cash/scan_code/scan_report_ui.h"
#include "cash/scan_code/scan_scale_ui.h"

DirectUICore::CControlUI* CreateCashControl(LPCWSTR className) {
  // Checked first because wcscasecmp must not be given a null string.
  if (!className) return nullptr;
  // Names match whatever their case, and the caller takes over the new control, since nothing here
  // keeps it.
  if (wcscasecmp(className, L"ScanReport") == 0) return new CScanReportUI();
  if (wcscasecmp(className, L"CashReport") == 0) return new CCashReportUI();
  if (wcscasecmp(className, L"CashpRingMap") == 0) return new CCashpRingMapUI();
  if (wcscasecmp(className, L"CashpStoreReport") == 0) return new CCashpStoreReportUI();
  if (wcscasecmp(className, L"CashPic") == 0) return new CCashPicUI();
  if (wcscasecmp(className, L"CashProtectPic") == 0) return new CCashProtectPicUI();
  if (wcscasecmp(className, L"ScanScale") == 0) return new CScanScaleUI();
  return nullptr;
}
