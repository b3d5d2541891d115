#pragma once
// Asks for a custom video-grid split: columns and rows, each 1 to 5. The
// caller sets the maximum and the current split before showing it
// modally and reads columns and rows after 1.
#include <vexor/directui/app_window.h>

class CCustomWndDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kClampLow = 1;
  static constexpr int kClampHigh = 5;

  explicit CCustomWndDlg(const DirectUICore::UIString& layout = L"DLG_CUSTOM_WND.xml");

  int maximum = 5;
  int columns = 1;
  int rows = 1;

  // A box's text as the number it holds after leaving it ("%d", 1 to 5).
  static int ClampedSplit(const std::wstring& text);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CCustomWndDlg"; }
  void Init() override;
  void OnCancel(DirectUICore::TNotifyUI&) { Close(2); }
  void OnSave(DirectUICore::TNotifyUI&);
  void OnLeaveBox(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CCustomWndDlg)
};
