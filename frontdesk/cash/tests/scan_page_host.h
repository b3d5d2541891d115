#pragma once
// A window over the scan-code overlay page's layout, the page its builder
// callback, for the page's end-to-end tests.
#include <vexor/directui/app_window.h>

#include "cash/scan_code/scan_code_overlay_page.h"

class ScanPageHostWindow : public DirectUICore::CAppWindow {
 public:
  explicit ScanPageHostWindow(CScanCodeOverlay_AppPage& page)
      : CAppWindow(CScanCodeOverlay_AppPage::kLayout, 255, false), page_(page) {}
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override { return page_.CreateControl(className); }

 private:
  CScanCodeOverlay_AppPage& page_;
};
