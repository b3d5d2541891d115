#pragma once
// The tours' timers on the driver window and their 2991 notification; all
// on the GUI thread. Nothing happens before the driver window exists.
#include <vexor/win32/windows.h>

#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"

namespace tour_timer {

inline void Set(UINT id, UINT ms) {
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) SetTimer(driver, id, ms, nullptr);
}

inline void Kill(UINT id) {
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) KillTimer(driver, id);
}

inline void TellPollState(WPARAM kind, LPARAM value) {
  if (CHubletManager* manager = GetMainManager()) manager->OnMessage(WM_HUB_POLL_STATE, kind, value);
}

}  // namespace tour_timer
