#pragma once
// The custom controls the main window's layout names, created for it and
// recorded in the stand-in log (standin_log.h).
#include <vexor/win32/win_types.h>

#include <string>
#include <vector>

#include "devices/mylist_page.h"
#include "devices/poll_page.h"
#include "playback/download_page.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
}

namespace standins {

// The custom control classes of the main window's layout (the live cell
// "VideoWnd" and the event host's "EventDlg"), case-insensitive; null for any
// other class.
DirectUICore::CControlUI* CreateMainControl(const std::wstring& className);

}  // namespace standins
