#pragma once
// Small tips: a tip that hides itself after 10 seconds (CTipDlg), a
// translucent one-line tip (CTransTipDlg), the weak-password reminder
// (CModifyTipDlg) and the pop-up of a message pushed by the service
// (CMsgPromptDlg).
#include <vexor/directui/app_window.h>

#include <string>

#include "base/push_message_text.h"

class CTipDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr UINT kHideTimer = 1001;
  CTipDlg() : CAppWindow(L"TIP_DLG.xml", 255, false) {}
  // Shows the text and hides the tip again after 10 s.
  void ShowTimedTip(const std::wstring& text);
  std::wstring TipText() const;

 protected:
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnTipTimer(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CTipDlg)

 private:
  DirectUICore::CControlUI* label_ = nullptr;
};

class CTransTipDlg : public DirectUICore::CAppWindow {
 public:
  CTransTipDlg() : CAppWindow(L"TRANS_TIP_DLG.xml", 175, true) {}
  void SetTipText(const std::wstring& text);

 protected:
  void Init() override;

 private:
  DirectUICore::CControlUI* label_ = nullptr;
};

class CModifyTipDlg : public DirectUICore::CAppWindow {
 public:
  CModifyTipDlg() : CAppWindow(L"MODIFY_TIP_DLG.xml", 255, true) {}

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CModifyTipDlg"; }
  void Init() override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { CAppWindow::OnClose(msg); }
  void OnModify(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CModifyTipDlg)
};


class CMsgPromptDlg : public DirectUICore::CAppWindow {
 public:
  CMsgPromptDlg() : CAppWindow(L"DLG_PROMPT_BOX.xml", 255, true) {}
  // Fills the text page (the content as one link, its text escaped) and
  // shows the window when time, title and content are all present.
  int ShowMessage(const PushMessageText& message);
  int StaySeconds() const { return staySeconds_; }

 protected:
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnLink(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CMsgPromptDlg)

 private:
  DirectUICore::CControlUI* Find(const wchar_t* name) const { return FindControl(name); }
  int staySeconds_ = 10;
};
