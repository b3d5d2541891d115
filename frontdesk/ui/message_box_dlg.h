#pragma once
// The general message box: title, text, one or two buttons, an optional
// countdown that closes it by itself, an optional "no longer remind" row.
// Close result 1 for the confirming button, 2 for everything else.
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>

namespace DirectUICore {
class CControlUI;
}

struct MsgBoxParam {
  std::wstring text;
  std::wstring title;
  HWND owner = nullptr;
  int32_t type = 1;
};

class CMessageBoxDlg : public DirectUICore::CAppWindow {
 public:
  // Box types: 0 one centred button, 1 OK and Cancel, 2 Yes and No,
  // 3 Re-download and Cancel, 99 no button.
  static constexpr UINT kCountdownTimer = 5300;

  // `selfDelete`: the box deletes itself when its window is gone (modeless
  // boxes); a modal box on its caller's stack passes false.
  explicit CMessageBoxDlg(const DirectUICore::UIString& layout = L"MSG_NOTIFY_DLG.xml", bool selfDelete = true);

  void SetMsgInfo(const MsgBoxParam& param);
  void SetLabelCountdown(int seconds);
  void SetButtonCountdown(int seconds);
  void EnableButtons(bool enabled);
  void ShowNoRemindCheck();
  // The layout's "Content" row under the text (where a saved draft is
  // found), the window grown so that it shows whole.
  void ShowContentRow();

  // Set before the window is created.
  int16_t countdownButton = 1;  // 1: the countdown runs on Cancel (No); 0: on OK (Yes)
  std::wstring okText;
  std::wstring cancelText;
  std::wstring centerText;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CMessageBoxDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;
  // The check box of the no-longer-remind row.
  virtual void OnNoRemindClick(DirectUICore::TNotifyUI& msg);

  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnOkCenter(DirectUICore::TNotifyUI& msg);
  void OnCancel(DirectUICore::TNotifyUI& msg);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  void OnNoRemind(DirectUICore::TNotifyUI& msg) { OnNoRemindClick(msg); }

  UI_DECLARE_EVENT_TABLE(CMessageBoxDlg)

 private:
  DirectUICore::CControlUI* CountingButton(std::wstring* baseText) const;
  void FinishWith(UINT result, bool stopTimer);
  void ApplyButtonTexts();

  MsgBoxParam param_;
  int32_t autoCloseSeconds_ = 0;
  int32_t elapsedSeconds_ = 0;
  bool buttonsEnabled_ = true;
  bool countdownOnButton_ = false;
  bool countdownInLabel_ = false;
  bool showNoRemind_ = false;
  bool showContent_ = false;
  DirectUICore::CControlUI* root_ = nullptr;
  DirectUICore::CControlUI* title_ = nullptr;
  DirectUICore::CControlUI* ok_ = nullptr;
  DirectUICore::CControlUI* okCenter_ = nullptr;
  DirectUICore::CControlUI* cancel_ = nullptr;
  DirectUICore::CControlUI* note_ = nullptr;
  DirectUICore::CControlUI* timer_ = nullptr;
  DirectUICore::CControlUI* noRemindBox_ = nullptr;
  DirectUICore::CControlUI* noRemindRow_ = nullptr;
  DirectUICore::CControlUI* content_ = nullptr;
};

// The same box whose no-longer-remind box is bound to the user's
// [MessageTipMode] IgnoreAdminTipMode.
class CTipAdminMsgbox : public CMessageBoxDlg {
 public:
  using CMessageBoxDlg::CMessageBoxDlg;

 protected:
  void OnNoRemindClick(DirectUICore::TNotifyUI& msg) override;
};
