#pragma once
// The message centre reached as a user reaches it in the signed-in client:
// the main window's message button, then the category's tab, each clicked.
#include <vexor/directui/control.h>
#include <vexor/uidriver/ui_driver.h>
#include <vexor/win32/windows.h>

#include <functional>

#include "alarms/msg_center_dlg.h"
#include "testkit/real_time_pump.h"

// `click` is the fixture's mouse click on a control. A modal window the
// sign-in brings (its announcement, the password tip) may open during the
// press and take it, as it would take a user's: the press is made again
// then, three times at the most. False when the centre or the tab did not
// show within `waitMs`.
inline bool OpenMessageCentreAt(vexuidriver::UiDriver& ui, const std::function<bool(DirectUICore::CControlUI*)>& click,
                                int category, int waitMs) {
  constexpr int kPresses = 3;
  bool shown = false;
  for (int press = 0; press < kPresses && !shown; ++press) {
    if (!ui.Click(L"BtnMsg")) return false;
    shown = PumpUntilRealTime(
        [] {
          CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
          return centre && IsWindowVisible(centre->GetHWND());
        },
        waitMs / kPresses);
  }
  CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
  return shown && click(centre->TabOf(category)) && centre->ListOf(category)->IsVisible();
}
