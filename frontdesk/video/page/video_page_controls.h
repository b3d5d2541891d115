#pragma once
// The custom controls the main window's layout names for the live view:
// the live cell "VideoWnd", the bottom bar "LiveBar" and the event host's
// "EventDlg" (case-insensitive); null for any other class.
#include <vexor/win32/win_types.h>

namespace DirectUICore {
class CControlUI;
}

DirectUICore::CControlUI* CreateVideoPageControl(LPCWSTR className);
