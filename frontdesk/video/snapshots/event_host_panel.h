#pragma once
// The words of a web-application control under the event host's web view:
// its own window's layout, and the text that tells the page loads or that
// the host cannot be started (in the client's language).
#include <vexor/directui/control_wnd.h>

// The layout of the control's own window.
const wchar_t* EventHostPanelLayout();
// Shows the loading text, or the failure text when `failed`.
void ShowEventHostState(DirectUICore::CControlWndUI& control, bool failed);
