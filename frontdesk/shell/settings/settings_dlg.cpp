/*
 * Runs the settings dialog from opening to closing. A single slot holds the current dialog; the
 * Show functions reach it through GetInstance and create its window when it has none. Init looks
 * up the buttons and pages, then builds one view per tab and registers it with the paint manager,
 * after which ShowTab switches between pages. OnApply saves the views in order and closes the
 * dialog only when all of them succeed and no write failure is reported.
 */
#include "shell/settings/settings_dlg.h"

#include <hublet/hublet.h>
#include <vexor/win32/windows.h>

#include "base/notify_boxes.h"
#include "shell/settings/settings_tabs_account.h"
#include "shell/settings/settings_tabs_alerts.h"
#include "shell/settings/settings_tabs_media.h"
#include "ui/lang_text.h"

namespace {

// The tab buttons and page containers, in the order of the tabs.
constexpr const wchar_t* kSettingsTabButtons[CCfgContainerDlg::kTabCount] = {
    L"BtnLoginSet", L"BtnModifyPwd", L"BtnFileSet", L"BtnParamSet", L"BtnUpdateSet", L"BtnMsgSetting", L"BtnAlarmSet"};
// Position ties a page to its button and Tab value, not the name: index 3 pairs "BtnParamSet" with
// "StreamSet". A new tab needs an entry at the same index in both arrays.
constexpr const wchar_t* kSettingsTabPages[CCfgContainerDlg::kTabCount] = {
    L"LoginSet", L"ModifyPwd", L"FileSet", L"StreamSet", L"UpdateSet", L"MsgSetting", L"AlarmSet"};

// The dialog's key with the business layer (the relay window has key 0).
constexpr int kSettingsNotifyKey = 1;

// Returns a reference so that callers can replace or clear the pointer as well as read it.
CCfgContainerDlg*& SettingsDialogSlot() {
  static CCfgContainerDlg* dialog = nullptr;
  return dialog;
}

std::unique_ptr<CBaseContainer> MakeSettingsTab(int tab) {
  switch (tab) {
    case CCfgContainerDlg::kLoginTab:
      return std::make_unique<CLoginSetContainer>();
    case CCfgContainerDlg::kPasswordTab:
      return std::make_unique<CModifyPwdContainer>();
    case CCfgContainerDlg::kFileTab:
      return std::make_unique<CFileSetContainer>();
    case CCfgContainerDlg::kParamTab:
      return std::make_unique<CParamSetContainer>();
    case CCfgContainerDlg::kUpdateTab:
      return std::make_unique<CUpdateSetContainer>();
    case CCfgContainerDlg::kMessageTab:
      return std::make_unique<CMsgRcvContainer>();
    // kAlarmTab has no case of its own and lands here, so every index yields a view.
    default:
      return std::make_unique<CAlarmSetContainer>();
  }
}

// A negative tab leaves the current page alone. If the window cannot be created, the slot is
// cleared and the dialog deleted, so the next call starts with a new object.
HWND ShowSettingsOn(int tab) {
  CCfgContainerDlg* dialog = CCfgContainerDlg::GetInstance();
  if (!dialog->GetHWND() &&
      !dialog->Create(nullptr, LangText("STRING_SETTING").c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                      0)) {
    SettingsDialogSlot() = nullptr;
    delete dialog;
    return nullptr;
  }
  if (tab >= 0) dialog->ShowTab(tab);
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  return dialog->GetHWND();
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CCfgContainerDlg, CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnApply", OnApply)
UI_ON_NOTIFY(L"click", L"BtnLoginSet", OnTabButton)
UI_ON_NOTIFY(L"click", L"BtnModifyPwd", OnTabButton)
UI_ON_NOTIFY(L"click", L"BtnFileSet", OnTabButton)
UI_ON_NOTIFY(L"click", L"BtnParamSet", OnTabButton)
UI_ON_NOTIFY(L"click", L"BtnUpdateSet", OnTabButton)
UI_ON_NOTIFY(L"click", L"BtnMsgSetting", OnTabButton)
UI_ON_NOTIFY(L"click", L"BtnAlarmSet", OnTabButton)
UI_END_EVENT_TABLE()

CCfgContainerDlg* CCfgContainerDlg::GetInstance() {
  CCfgContainerDlg*& slot = SettingsDialogSlot();
  if (!slot) slot = new CCfgContainerDlg();
  return slot;
}

CCfgContainerDlg* CCfgContainerDlg::Current() { return SettingsDialogSlot(); }

// The paint manager was given raw pointers to the views. They are taken out here because tabs_
// frees the views right after this body, while the inherited pm_ still exists.
CCfgContainerDlg::~CCfgContainerDlg() {
  for (const auto& tab : tabs_) {
    pm_.RemoveNotifier(tab.get());
    pm_.RemoveMessageFilter(tab.get());
  }
  if (SettingsDialogSlot() == this) SettingsDialogSlot() = nullptr;
}

void CCfgContainerDlg::Init() {
  SetNotifyWnd(kSettingsNotifyKey, GetHWND());
  for (int tab = 0; tab < kTabCount; ++tab) {
    buttons_[tab] = FindControl(kSettingsTabButtons[tab]);
    pages_[tab] = FindControl(kSettingsTabPages[tab]);
    // Every page starts hidden, since ShowTab hides just the page it leaves and on its first call
    // there is none.
    if (pages_[tab]) pages_[tab]->SetVisible(false);
  }
  HubletCfg* config = GetConfigPtr();
  // Without a configuration the alarm button is hidden too. The alarm view is still built below
  // and still takes part in OnApply.
  if (buttons_[kAlarmTab]) buttons_[kAlarmTab]->SetVisible(config && config->HasAlarmNight());
  for (int tab = 0; tab < kTabCount; ++tab) {
    std::unique_ptr<CBaseContainer> view = MakeSettingsTab(tab);
    view->InitTab(&pm_, GetHWND());
    pm_.AddNotifier(view.get());
    pm_.AddMessageFilter(view.get());
    // The move hands over ownership but the view stays at the same address, so the pointers
    // registered above remain valid.
    tabs_.push_back(std::move(view));
  }
  ShowTab(kLoginTab);
}

// The button of the current tab is disabled while its page shows. The old tab is undone before the
// new one is set, so showing the current tab again still ends with its page visible and its button
// disabled.
void CCfgContainerDlg::ShowTab(int tab) {
  if (tab < 0 || tab >= kTabCount) return;
  if (currentTab_ >= 0) {
    if (buttons_[currentTab_]) buttons_[currentTab_]->SetEnabled(true);
    if (pages_[currentTab_]) pages_[currentTab_]->SetVisible(false);
  }
  currentTab_ = tab;
  if (buttons_[tab]) buttons_[tab]->SetEnabled(false);
  if (pages_[tab]) pages_[tab]->SetVisible(true);
}

LRESULT CCfgContainerDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of this wParam internally, so they are masked off: 0xF063
  // becomes 0xF060, which is SC_CLOSE.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    CloseDialog();
    return 0;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CCfgContainerDlg::OnFinalMessage(HWND hwnd) {
  // The business layer must not keep a handle that is gone (a dialog built
  // since holds the key by now).
  if (!SettingsDialogSlot() || SettingsDialogSlot() == this) SetNotifyWnd(kSettingsNotifyKey, nullptr);
  if (SettingsDialogSlot() == this) SettingsDialogSlot() = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

// The slot is emptied at once but WM_CLOSE is only posted, so the calling handler finishes first.
// A GetInstance call in between already makes a new dialog, which is why the other places compare
// the slot with this before clearing it.
void CCfgContainerDlg::CloseDialog() {
  if (SettingsDialogSlot() == this) SettingsDialogSlot() = nullptr;
  PostMessage(WM_CLOSE);
}

void CCfgContainerDlg::OnCancel(DirectUICore::TNotifyUI&) { CloseDialog(); }

// A settings file the disk did not take is said, and the dialog stays open
// with the user's choices, so OK can be pressed again once there is room
// (any later write stores the whole file from memory).
void CCfgContainerDlg::OnApply(DirectUICore::TNotifyUI& msg) {
  HubletCfg* config = GetConfigPtr();
  // The result is dropped here; the call after the tabs have saved decides whether the message
  // appears.
  if (config) config->TakeSaveFailure();
  for (const auto& tab : tabs_) {
    if (!tab->SaveTab(msg, 0)) return;
  }
  if (config && config->TakeSaveFailure()) {
    ShowNotifyMsg(LangText("STRING_SETTINGS_NOT_SAVED"), GetHWND());
    return;
  }
  CloseDialog();
}

void CCfgContainerDlg::OnTabButton(DirectUICore::TNotifyUI& msg) {
  for (int tab = 0; tab < kTabCount; ++tab) {
    // A button missing from the layout is stored as null, so a null sender must be ruled out
    // before comparing.
    if (msg.sender && msg.sender == buttons_[tab]) ShowTab(tab);
  }
}

// With -1 no tab is chosen: an open dialog keeps its page and a new one stays on the login tab set
// by Init.
HWND ShowSettingDlg() { return ShowSettingsOn(-1); }

HWND ShowPasswordSetting() { return ShowSettingsOn(CCfgContainerDlg::kPasswordTab); }
