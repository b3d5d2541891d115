/*
 * Places a small tip window beside the pointer, writes a local time into it, and drives it from a
 * timeline's show and hide notifications. Both ways of showing it go through the same placing step
 * first, so the window has its position and text before it appears. They differ only in the second
 * argument given to ShowWindow.
 */
#include "playback/scale_time_tip_dlg.h"

#include <vexor/directui/dpi_manager.h>
#include <vexor/directui/notify_impl.h>
#include <vexor/win32/windows.h>

#include <cstdio>

#include "base/helpers/local_date.h"

void CScaleTimeTipDlg::Init() { label_ = FindControl(L"scaletimetip"); }

void CScaleTimeTipDlg::PlaceTip(const RECT& screen, uint32_t t) {
  MoveWindow(GetHWND(), screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top, TRUE);
  LocalSystemTime local;
  UnixTimeToLocalTime(t, &local);
  wchar_t text[16];
  std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%02d:%02d:%02d", local.wHour, local.wMinute, local.wSecond);
  if (label_) label_->SetText(text);
}

void CScaleTimeTipDlg::ShowTip(const RECT& screen, uint32_t t) {
  PlaceTip(screen, t);
  ShowWindow(true, true);
}

void CScaleTimeTipDlg::ShowTipNoActivate(const RECT& screen, uint32_t t) {
  PlaceTip(screen, t);
  ShowWindow(true, false);
}

bool FollowScaleTimeTip(DirectUICore::TNotifyUI& msg, HWND owner, CScaleTimeTipDlg* tip) {
  if (msg.type == L"scale_timetipshow") {
    if (!tip) return true;
    POINT point = msg.mouse;
    ClientToScreen(owner, &point);
    const DirectUICore::DpiManager* dpi = DirectUICore::DpiManager::GetInstance();
    // With no DPI scaling, a pointer at screen (200, 100) gives the rectangle 205, 75 to 250, 95.
    const RECT rect{point.x + dpi->ScaleInt(5), point.y - dpi->ScaleInt(25), point.x + dpi->ScaleInt(50),
                    point.y - dpi->ScaleInt(5)};
    tip->ShowTip(rect, static_cast<uint32_t>(msg.wParam));
    return true;
  }
  if (msg.type == L"scale_timetiphide") {
    // The tip may exist without a window yet, and then there is nothing to hide.
    if (tip && tip->GetHWND()) tip->ShowWindow(false, false);
    return true;
  }
  return false;
}
