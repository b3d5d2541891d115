#pragma once
// The dialog in which a user signs in: the remembered accounts, the
// password, the two boxes, the login request and its outcome as the relay
// passes it back. It offers neither a demonstration login nor sign-up.
#include <apigate/sdk_result.h>
#include <vexor/directui/app_window.h>

#include <memory>
#include <string>
#include <vector>

namespace DirectUICore {
class CComboUI;
class CCheckBoxUI;
class CEditUI;
}  // namespace DirectUICore
class CTipDlg;

class CLoginDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr UINT kNetworkTimer = 5318;
  CLoginDlg();
  ~CLoginDlg() override;

  void SetRestart(bool restart) { restart_ = restart; }
  // Logs in when the selected account asks for it (not after a restart).
  void StartAutoLogin();
  void LogIn();
  // Shows (or hides) the tip row with the text.
  void ShowTip(const std::wstring& text, bool show);
  // Removes a remembered account (after the confirmation dialog).
  void RemoveAccount(const std::wstring& account);
  const CTipDlg* InputHint() const { return hint_.get(); }

  // Whether the machine has a network connection; tests replace it.
  static void SetNetworkProbe(bool (*probe)());
  // What the probe says now (the main window's network check asks too).
  static bool NetworkIsUp();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CLoginDlg"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;

  void OnLoginClick(DirectUICore::TNotifyUI& msg);
  void OnMinimise(DirectUICore::TNotifyUI& msg);
  void OnCloseClick(DirectUICore::TNotifyUI& msg);
  void OnSaveClick(DirectUICore::TNotifyUI& msg);
  void OnAutoLoginClick(DirectUICore::TNotifyUI& msg);
  void OnContactUs(DirectUICore::TNotifyUI& msg);
  void OnForgetPwd(DirectUICore::TNotifyUI& msg);
  void OnClearAccount(DirectUICore::TNotifyUI& msg);
  void OnAccountSelect(DirectUICore::TNotifyUI& msg);
  void OnAccountTyped(DirectUICore::TNotifyUI& msg);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLoginSuccess(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnLoginFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExitForUpdate(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CLoginDlg)

 private:
  void ShowInputHint(DirectUICore::CControlUI* field, const char* key);
  void SetPending(bool pending);
  void Resize(int height);
  void WarnAboutAdminName();
  void CloseWith(UINT code);

  DirectUICore::CComboUI* account_ = nullptr;
  DirectUICore::CEditUI* password_ = nullptr;
  DirectUICore::CCheckBoxUI* save_ = nullptr;
  DirectUICore::CCheckBoxUI* autoLogin_ = nullptr;
  DirectUICore::CControlUI* tipText_ = nullptr;
  DirectUICore::CControlUI* tipPage_ = nullptr;
  DirectUICore::CControlUI* loginPage_ = nullptr;
  DirectUICore::CControlUI* loggingPage_ = nullptr;
  DirectUICore::CControlUI* layout_ = nullptr;
  std::unique_ptr<CTipDlg> hint_;
  std::vector<SdkLoginParam> remembered_;
  bool restart_ = false;
  // The tip row shows the network check's own notice (which only the
  // check takes away again once the network is back).
  bool networkTipShown_ = false;
  UINT closeCode_ = 2;
};
