#pragma once
// The device configuration dialog's page buttons (the left column's tabs)
// by page index, for the tests that open a page as a user does: by a click
// on its tab.
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/headless.h>

#include "devconfig/device_config_dlg.h"

inline constexpr const wchar_t* kDevconfigPageButtons[CDeviceConfigDlg::kPages] = {
    L"BtnStreamSet",  L"BtnPicSet",      L"BtnParamSet",   L"BtnOSDSet",      L"BtnMoveSet",
    L"BtnFlipImage",  L"BtnCaptureArea", L"BtnCaptureCar", L"BtnNameCarport", L"BtnHumanDetect",
    L"BtnGB28181Set", L"BtnSdCardSet",   L"BtnAiParamSet", L"BtnAcceptanceSet", L"BtnKeliuSet"};

// The pages whose tab no capability answer or right shows.
inline constexpr int kDevconfigHiddenPages[] = {CDeviceConfigDlg::kCaptureCarPage, CDeviceConfigDlg::kCarportNamePage};

// A click on `page`'s tab in the dialog's left column, through the
// dialog's mouse messages; false when the tab is not shown.
inline bool ClickPageTab(vexuidriver::UiDriver& ui, CDeviceConfigDlg& dialog, int page) {
  vexwin32::headless::PumpUntilIdle();
  dialog.GetPaintManager().UpdateLayout();
  return ui.Click(kDevconfigPageButtons[page]);
}
