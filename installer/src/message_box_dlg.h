#pragma once
// The installer's modal message box: one centred OK button (type 0), OK and
// Cancel (1) or Yes and No (2). Result 1 for OK or Yes, 2 for the rest.
#include <vexor/directui/app_window.h>

#include <string>

class CMessageBoxDlg : public DirectUICore::CAppWindow {
 public:
  CMessageBoxDlg();
  void SetMsgInfo(const std::wstring& text, const std::wstring& title, HWND owner, int type);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CMessageBoxDlg"; }
  void OnFinalMessage(HWND hwnd) override;
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void OnResultOk(DirectUICore::TNotifyUI& msg);
  void OnResultCancel(DirectUICore::TNotifyUI& msg);

  HWND owner_ = nullptr;
  int type_ = 1;
  std::wstring text_;
  std::wstring title_;

  UI_DECLARE_EVENT_TABLE(CMessageBoxDlg)
};

// How a box is placed before it runs.
enum class BoxPlacement {
  kCentred,
  // Centred on the owner (on the work area when the owner is missing,
  // minimised or hidden), kept inside the work area, then moved 25 pixels
  // right and 45 down.
  kBesideOwner,
};

// The standard use: build, place, run modally with `owner`; returns the
// result. A tool window is made top-most.
int RunInstallerBox(HWND owner, const std::wstring& text, const std::wstring& title, int type,
                    DWORD exStyle = WS_EX_WINDOWEDGE, BoxPlacement placement = BoxPlacement::kCentred);
