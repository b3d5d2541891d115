/*
 * Copies one record into the window, puts four of its UTF-8 fields into the labels named for them,
 * and moves the window without activating it or changing its z-order.
 */
#include "cash/scan_tip_dlg.h"

#include <vexor/win32/windows.h>

#include "ui/text_convert.h"

CDlgScanCodeOverlayTip::CDlgScanCodeOverlayTip() : CAppWindow(kLayout, 255, false) {}

void CDlgScanCodeOverlayTip::Fill(const ScanCodeRecord& record) {
  shown_ = record;
  const struct {
    const wchar_t* name;
    const std::string& text;
  } labels[] = {{L"lbTipStore", record.store_name},
                {L"lbTipGoods", record.commodity_name},
                {L"lbTipPattern", record.tread_pattern},
                {L"lbTipTime", record.create_time}};
  // A label the layout lacks is skipped.
  for (const auto& label : labels)
    if (DirectUICore::CControlUI* control = FindControl(label.name)) control->SetText(Utf8ToCString(label.text.c_str()));
}

// Top comes before left here, the reverse of SetWindowPos.
void CDlgScanCodeOverlayTip::Place(int top, int left, int width, int height) {
  SetWindowPos(GetHWND(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
