#pragma once
// The two windows that show one goods scan: the compact black tip over a
// scan-code playback cell (placed by the cell or the playback dialog), and
// the detail dialog of the scan-code page with the scan's two photos and
// its "look video" button. Both keep their own copy of the record.
#include <apigate/scan_code_api.h>
#include <vexor/directui/app_window.h>
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>

namespace scancode {
// A moment in seconds since 1970 as local "%04d-%02d-%02d %02d:%02d:%02d".
std::string LocalScanTime(int64_t t);
// A record's "create_time" (decimal seconds since 1970).
int64_t ScanCreateSeconds(const ScanCodeRecord& record);
}  // namespace scancode

class CDlgScanCodeOverlayTip : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"ScanCode_Overlay/Dlg_ScanCodeOverlay_Tip.xml";
  // The cells' tip is translucent; the playback dialog's is opaque.
  explicit CDlgScanCodeOverlayTip(BYTE opacity = 255, bool selfDelete = false);
  void Fill(const ScanCodeRecord& record);
  void Place(int top, int left, int width, int height);
  const ScanCodeRecord& Shown() const { return shown_; }

 protected:
  CDlgScanCodeOverlayTip(const wchar_t* layout, BYTE opacity, bool selfDelete);
  LPCWSTR GetWindowClassName() const override { return L"CDlgScanCodeOverlayTip"; }
  // The six labels both windows share.
  void FillLabels();

  ScanCodeRecord shown_;
};

class CDlgScanCodeOverlayInfo : public CDlgScanCodeOverlayTip {
  UI_DECLARE_EVENT_TABLE(CDlgScanCodeOverlayInfo)

 public:
  static constexpr const wchar_t* kInfoLayout = L"ScanCode_Overlay/Dlg_ScanCodeOverlay_Info.xml";
  CDlgScanCodeOverlayInfo();
  ~CDlgScanCodeOverlayInfo() override;
  void Fill(const ScanCodeRecord& record);
  // The open detail dialog, if any (one at a time).
  static CDlgScanCodeOverlayInfo* Open();

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CDlgScanCodeOverlayInfo"; }
  void OnTitleClose(DirectUICore::TNotifyUI& msg);
  void OnViewVideo(DirectUICore::TNotifyUI& msg);
};

// Does nothing while a detail dialog is open; else shows one for `record`
// modally over `owner`.
void ShowScanCodeInfoDlg(const ScanCodeRecord& record, HWND owner);
