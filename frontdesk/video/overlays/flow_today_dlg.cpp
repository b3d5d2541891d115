/*
 * Shows a store's entries of the day in a small pop-up at a video cell's corner. ShowFor runs
 * steps that build on each other: Ensure creates the window, SetStoreCount fills the labels found
 * by Init, Place positions it and Show applies visibility last. The cell keeps the pointer, and
 * the steps after Ensure do nothing for a null pop-up.
 */
#include "video/overlays/flow_today_dlg.h"

#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <string>

#include "ui/lang_text.h"

CDlgTodayFlow::CDlgTodayFlow() : CAppWindow(L"DLG_TODAY_FLOW.xml", kOpacity, false) {}

void CDlgTodayFlow::Init() {
  passCount_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LblPassCount"));
  enterCount_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LblEnterCount"));
  leaveCount_ = dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"LblLeaveCount"));
}

void CDlgTodayFlow::SetStoreCount(const SdkKeliuDailyInfo& record, CDlgTodayFlow* popup) {
  if (!popup) return;
  if (popup->passCount_)
    popup->passCount_->SetText(LangFormat("STRING_OVER_STORE_COUNT_SGP", record.pass_count));
  if (popup->enterCount_) popup->enterCount_->SetText(std::to_wstring(record.entry_count));
}

void CDlgTodayFlow::ShowFor(std::unique_ptr<CDlgTodayFlow>& popup, HWND cell, const SdkKeliuDailyInfo& record,
                            bool shown) {
  if (!Ensure(popup, cell)) return;
  SetStoreCount(record, popup.get());
  Place(popup.get(), cell);
  // With `shown` false the pop-up is still created, filled and placed, so a later Show is enough.
  Show(popup.get(), shown);
}

bool CDlgTodayFlow::Ensure(std::unique_ptr<CDlgTodayFlow>& popup, HWND cell) {
  // An existing pop-up is kept as it is; `cell` becomes the owner only on creation.
  if (popup) return true;
  popup = std::make_unique<CDlgTodayFlow>();
  if (popup->Create(cell, L"", WS_POPUP, 0, 0, 0, kSize, kSize)) return true;
  // Dropping the object after a failed creation lets the next call try again.
  popup.reset();
  return false;
}

void CDlgTodayFlow::Place(CDlgTodayFlow* popup, HWND cell) {
  if (!popup || !popup->GetHWND()) return;
  RECT cellRect{};
  ::GetWindowRect(cell, &cellRect);
  RECT own{};
  ::GetWindowRect(popup->GetHWND(), &own);
  // The real window height is used: a cell bottom at 600 and a height of 80 put the top at 520.
  const int height = own.bottom - own.top;
  ::SetWindowPos(popup->GetHWND(), nullptr, cellRect.left, cellRect.bottom - height, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgTodayFlow::Show(CDlgTodayFlow* popup, bool shown) {
  if (popup && popup->GetHWND()) ::ShowWindow(popup->GetHWND(), shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CDlgTodayFlow::SetTopmost(CDlgTodayFlow* popup, bool on) {
  if (!popup || !popup->GetHWND()) return;
  ::SetWindowPos(popup->GetHWND(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool CDlgTodayFlow::Shown(const CDlgTodayFlow* popup) {
  return popup && popup->GetHWND() && ::IsWindowVisible(popup->GetHWND());
}
