#pragma once
// The box of the video-idle rules: keep watching, close the videos, or
// restore them. Type 0 OK and Cancel, 1 "continue view" and "close video",
// 2 "restore video" and "close". With auto-close it closes the live videos
// by itself after 90 s and tells its owner (WM_UI_IDLE_TIP, wParam 2).
#include <vexor/directui/app_window.h>

#include <string>

class CMSGBoxDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr UINT kAutoCloseTimer = 5300;
  explicit CMSGBoxDlg(const DirectUICore::UIString& layout = L"MSG_BOX_DLG.xml") : CAppWindow(layout, 255, true) {}
  void SetMsgInfo(const std::wstring& text, const std::wstring& title, int type, HWND owner);
  void SetAutoClose(bool on) { autoClose_ = on; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CMSGBoxDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnMinimise(DirectUICore::TNotifyUI& msg);
  void OnOk(DirectUICore::TNotifyUI& msg);
  void OnCloseVideo(DirectUICore::TNotifyUI& msg);
  void OnRestoreVideo(DirectUICore::TNotifyUI& msg);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CMSGBoxDlg)

 private:
  void StopTimer();
  void TellMainClosed();
  HWND owner_ = nullptr;
  int type_ = 0;
  std::wstring text_;
  std::wstring title_;
  bool autoClose_ = false;
};
