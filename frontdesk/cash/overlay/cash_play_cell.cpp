/*
 * Helpers that keep nothing between calls: each works on the cell, tip or window it is given and
 * fetches the player module or application context anew. A missing module, cell or context ends in
 * no action or a zeroed record. Claim and release pair up through the dialog's window handle.
 */
#include "cash/overlay/cash_play_cell.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/ui_defs.h>
#include <vexor/win32/windows.h>

#include "cash/overlay/cash_wnd_ui.h"
#include "playback/scale_time_tip_dlg.h"
#include "base/app_context.h"
#include "base/helpers/text_convert.h"

bool CashCellOwnsRecord(const CCashWndUI* cell, const PlayWndInfo& record) {
  // The handle is tested first because a record without a window would otherwise equal a cell
  // without one.
  return cell && cell->GetHWND() && VexHandleFromValue(record.hWnd) == cell->GetHWND();
}

PlayWndInfo CashCellRecord(const CCashWndUI* cell) {
  PlayWndInfo record{};
  HubletQzSdk* player = GetQzSdkPtr();
  if (player && cell) player->GetHwndPlayState(cell->GetHWND(), &record);
  return record;
}

CScaleTimeTipDlg* CreateCashTimeTip(HWND owner) {
  auto* tip = new CScaleTimeTipDlg();
  if (tip->Create(owner, L"", WS_POPUP, WS_EX_TOOLWINDOW)) return tip;
  delete tip;
  return nullptr;
}

void DestroyCashTimeTip(CScaleTimeTipDlg*& tip) {
  if (!tip) return;
  // The window goes before the object behind it is freed; IsWindow covers a tip already destroyed
  // along with its owner.
  if (tip->GetHWND() && ::IsWindow(tip->GetHWND())) ::DestroyWindow(tip->GetHWND());
  delete tip;
  tip = nullptr;
}

std::string CashTimelineKey(const std::wstring& serial) {
  std::string key;
  CStringToAnsiString(serial, key);
  if (key.size() > kCashTimelineKeyBytes) key.resize(kCashTimelineKeyBytes);
  return key;
}

void StopCashCell(const CCashWndUI* cell) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player || !cell) return;
  player->StopPlayerWindow(cell->GetHWND(), 0);
  player->ClearTrades(cell->GetHWND());
}

void ClaimCashPlayContext(HWND dialog, HWND cell) {
  if (AppContext* context = GetAppContext()) {
    context->hCashPlayDlg = dialog;
    context->hCashPlayFore = cell;
  }
}

void ReleaseCashPlayContext(HWND dialog) {
  AppContext* context = GetAppContext();
  // A dialog that closes after another has claimed the record must not wipe the newer claim.
  if (!context || !dialog || context->hCashPlayDlg != dialog) return;
  context->hCashPlayDlg = nullptr;
  context->hCashPlayFore = nullptr;
}
