#pragma once
// The goods-scan tip over a scan-code playback cell: the store, the goods,
// their tread and the scan time of one record, placed by the cell.
#include <apigate/scan_code_api.h>
#include <vexor/directui/app_window.h>

class CDlgScanCodeOverlayTip : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"ScanCode_Overlay/Dlg_ScanCodeOverlay_Tip.xml";
  CDlgScanCodeOverlayTip();
  void Fill(const ScanCodeRecord& record);
  void Place(int top, int left, int width, int height);
  const ScanCodeRecord& Shown() const { return shown_; }

 private:
  ScanCodeRecord shown_;
};
