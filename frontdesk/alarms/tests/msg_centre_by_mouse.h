#pragma once
// The message centre reached as a user reaches it in the signed-in client:
// the main window's message button, then the category's tab, each clicked.
#include <vexor/directui/control.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/windows.h>

#include <functional>

#include "alarms/msg_center_dlg.h"
#include "testkit/real_time_pump.h"

// `click` is the fixture's mouse click on a control. The message button
// stays disabled (drawn faded) from the main window's start until the
// first pushed message enables it, as a user sees: it is pressed once it
// is enabled. False when the button, the centre or the tab did not come
// within `waitMs`.
inline bool OpenMessageCentreAt(vexuidriver::UiDriver& ui, const std::function<bool(DirectUICore::CControlUI*)>& click,
                                int category, int waitMs) {
  if (!PumpUntilRealTime([&] { return ui.Enabled(L"BtnMsg"); }, waitMs) || !ui.Click(L"BtnMsg")) return false;
  const bool shown = PumpUntilRealTime(
      [] {
        CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
        return centre && IsWindowVisible(centre->GetHWND());
      },
      waitMs);
  CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
  return shown && click(centre->TabOf(category)) && centre->ListOf(category)->IsVisible();
}
