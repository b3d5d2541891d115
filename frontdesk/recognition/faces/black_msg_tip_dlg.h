#pragma once
// The pop-up announcing a blacklisted person entering a store, shown as
// soon as the service pushes the arrival: the arrival picture, store,
// device and time, a switch to the registered face picture, and a button
// that opens the arrival in the face list. One tip for the process; a new
// arrival replaces the content; closing only hides it. GUI thread only.
#include <apigate/message_records.h>
#include <vexor/directui/app_window.h>

#include <string>

class CBlackPicUI;
struct SdkFaceUserInfo;

class CBlackMsgTipDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Facelist/DLG_BLACKMSG_TIP.xml";

  // The tip, created over `owner` on first use.
  static CBlackMsgTipDlg* GetInstance(HWND owner);
  static void DestroyInstance();
  // The tip's window (null before the first arrival).
  static HWND Window();

  // Shows the tip; a pushed blacklist arrival (origin 2, sub-kind 23)
  // replaces its content.
  void ShowBlackMsg(const SdkMsgInfo& message);
  const SdkMsgInfo& Message() const { return message_; }
  // The registered picture's answer (WM_UI_FACE_USER).
  void OnSavedPicture(int code, const SdkFaceUserInfo* info);

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  CBlackMsgTipDlg();
  LPCWSTR GetWindowClassName() const override { return L"CBlackMsgTipDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }
  void OnLookInfo(DirectUICore::TNotifyUI& msg);
  void OnPicSwitch(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CBlackMsgTipDlg)

 private:
  void ShowArrivalPicture();
  int32_t UserId() const;
  std::string SafeMessageId() const;

  SdkMsgInfo message_{};
  CBlackPicUI* picture_ = nullptr;
  DirectUICore::CControlUI* lookInfo_ = nullptr;
  DirectUICore::CControlUI* picSwitch_ = nullptr;
};
