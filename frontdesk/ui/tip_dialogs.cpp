#include "ui/tip_dialogs.h"

#include <vexor/directui/control.h>
#include <vexor/directui/label.h>
#include <vexor/directui/text_fit.h>
#include <vexor/base/text.h>

#include "base/app_context.h"
#include "base/password_settings.h"
#include "ui/html_escape.h"
#include "base/helpers/text_convert.h"

using DirectUICore::TNotifyUI;

namespace {

// A tip widens up to this for a long text before the text wraps.
constexpr int kTipMaxClientWidth = 420;

// One tip window shows many texts: it starts from its layout's size for
// each and takes the room the text needs.
void FitTipToText(DirectUICore::CAppWindow& tip, DirectUICore::CPaintManagerUI& manager,
                  DirectUICore::CControlUI* label) {
  const SIZE initial = manager.GetInitSize();
  if (initial.cx > 0 && initial.cy > 0) tip.ResizeClient(initial.cx, initial.cy);
  DirectUICore::FitWindowToText(tip, manager, dynamic_cast<DirectUICore::CLabelUI*>(label), kTipMaxClientWidth);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CTipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"timer", L"tiptext", OnTipTimer)
UI_END_EVENT_TABLE()

void CTipDlg::Init() { label_ = FindControl(L"tiptext"); }

void CTipDlg::ShowTimedTip(const std::wstring& text) {
  if (!label_) return;
  label_->SetText(text);
  FitTipToText(*this, pm_, label_);
  pm_.SetTimer(label_, kHideTimer, 10000);
  ShowWindow(true, false);
}

std::wstring CTipDlg::TipText() const { return label_ ? label_->GetText() : std::wstring(); }

void CTipDlg::OnTipTimer(TNotifyUI& msg) {
  if (msg.wParam != kHideTimer) return;
  pm_.KillTimer(label_, kHideTimer);
  ShowWindow(false);
}

LRESULT CTipDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ACTIVATE) {
    if (LOWORD(wParam) == 0 && IsWindowVisible(hwnd_)) PostMessage(WM_CLOSE);
    return 0;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT CTipDlg::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // One tip object serves many tips: closing only hides it.
  handled = true;
  ShowWindow(false);
  return 0;
}

void CTransTipDlg::Init() { label_ = FindControl(L"LBTip"); }

void CTransTipDlg::SetTipText(const std::wstring& text) {
  if (!label_) return;
  label_->SetText(text);
  FitTipToText(*this, pm_, label_);
}

UI_BEGIN_EVENT_TABLE(CModifyTipDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnModify", OnModify)
UI_END_EVENT_TABLE()

void CModifyTipDlg::Init() {
  DirectUICore::FitWindowToText(*this, pm_, dynamic_cast<DirectUICore::CLabelUI*>(FindControl(L"note")),
                                kTipMaxClientWidth);
}

void CModifyTipDlg::OnModify(TNotifyUI&) {
  OpenPasswordSettings();
  Close(1);
}

namespace {

// The gap the prompt keeps from the corner of the screen.
constexpr int kPromptCornerGap = 2;

// The bottom-right corner of the work area of the main window's monitor
// (the one nearest the prompt itself without a main window).
void PlaceInTheMainMonitorsCorner(HWND prompt) {
  AppContext* context = GetAppContext();
  const HWND main = context && context->hMainWnd && IsWindow(context->hMainWnd) ? context->hMainWnd : prompt;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  RECT own{};
  GetWindowRect(prompt, &own);
  const int left = monitor.rcWork.right - (own.right - own.left) - kPromptCornerGap;
  const int top = monitor.rcWork.bottom - (own.bottom - own.top) - kPromptCornerGap;
  SetWindowPos(prompt, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CMsgPromptDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"link", L"TextMsgContent", OnLink)
UI_END_EVENT_TABLE()

void CMsgPromptDlg::Init() {
  for (const wchar_t* name : {L"LayoutImagePage", L"LblImageMsgTitle", L"LblImageMsgTime", L"TextImageMsgContent"}) {
    if (auto* control = Find(name)) control->SetVisible(false);
  }
}

int CMsgPromptDlg::ShowMessage(const PushMessageText& message) {
  if (auto* page = Find(L"LayoutPage")) page->SetVisible(true);
  const std::wstring title = Utf8ToCString(message.title.c_str());
  const std::wstring content = Utf8ToCString(message.content.c_str());
  const std::wstring time = Utf8ToCString(message.time.c_str());
  if (auto* label = Find(L"LblMsgTitle")) label->SetText(title);
  // The pushed text is the service's: it becomes the link's text, never markup.
  auto* text = dynamic_cast<DirectUICore::CLabelUI*>(Find(L"TextMsgContent"));
  if (text) text->SetText(L"<a x>" + EscapeHtmlText(content) + L"</a>");
  if (auto* label = Find(L"LblMsgTime")) label->SetText(time);
  // A pushed text is of any length: the prompt takes the room it needs.
  DirectUICore::FitWindowToText(*this, pm_, text, kTipMaxClientWidth);
  PlaceInTheMainMonitorsCorner(GetHWND());
  if (!title.empty() && !content.empty() && !time.empty()) {
    staySeconds_ = 1800;
    // The slide-in animation belongs to the pop-up slider; shown at once here.
    ShowWindow(true, false);
  }
  return 0;
}

void CMsgPromptDlg::OnClose(TNotifyUI&) { Close(2); }

void CMsgPromptDlg::OnLink(TNotifyUI& msg) {
  if (AppContext* context = GetAppContext(); context && context->hMainWnd) ::ShowWindow(context->hMainWnd, SW_SHOW);
  OnClose(msg);
}
