/*
 * Sends a click on `close` and the Escape key to the same Close(2).
 */
#include "appcenter/closable_dialog.h"

#include <vexor/win32/windows.h>

UI_BEGIN_EVENT_TABLE(CClosableDialog, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"close", OnCloseButton)
UI_ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
UI_END_EVENT_TABLE()

void CClosableDialog::OnCloseButton(DirectUICore::TNotifyUI&) { Close(2); }

LRESULT CClosableDialog::OnKeyDown(WPARAM wParam, LPARAM, bool& handled) {
  // Other keys return with `handled` untouched; only Escape is marked as consumed.
  if (wParam != VK_ESCAPE) return 0;
  handled = true;
  Close(2);
  return 0;
}
