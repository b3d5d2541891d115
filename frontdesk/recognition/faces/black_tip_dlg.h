#pragma once
// The modal "what is blacklist" explanation of the face list page: texts
// and pictures only; its close button ends it with 2.
#include <vexor/directui/app_window.h>

class CBlackTipDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Facelist/DLG_BLACKLIST_TIP.xml";
  CBlackTipDlg() : CAppWindow(kLayout) {}

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CBlackTipDlg"; }
  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(2); }
  UI_DECLARE_EVENT_TABLE(CBlackTipDlg)
};
