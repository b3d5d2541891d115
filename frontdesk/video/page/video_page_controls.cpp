/*
 * Maps a layout class name to a new control of the live page. The name is lowercased first, so
 * "VideoWnd" and "VIDEOWND" both match. A null or unknown name returns null; a match is allocated
 * anew on each call.
 */
#include "video/page/video_page_controls.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "video/snapshots/event_dlg.h"
#include "video/cells/video_wnd_ui.h"
#include "video/page/live_bar_ui.h"

namespace {

std::wstring LowerControlClass(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

}  // namespace

DirectUICore::CControlUI* CreateVideoPageControl(LPCWSTR className) {
  if (!className) return nullptr;
  const std::wstring wanted = LowerControlClass(className);
  if (wanted == L"eventdlg") return new CEventDlg();
  if (wanted == L"videownd") return new CVideoWndUI();
  if (wanted == L"livebar") return new CLiveBarUI();
  return nullptr;
}
