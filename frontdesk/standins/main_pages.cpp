/*
 * Creates the layout's custom controls from a class name compared without regard to case, logging
 * each one it makes. An unknown name returns null and leaves no line.
 */
#include "standins/main_pages.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>

#include <algorithm>
#include <cwctype>

#include "standins/standin_log.h"
#include "video/video_wnd_ui.h"
#include "video/event_dlg.h"

namespace {

std::wstring LowerClassName(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

}  // namespace

namespace standins {

DirectUICore::CControlUI* CreateMainControl(const std::wstring& className) {
  const std::wstring wanted = LowerClassName(className);
  if (wanted == L"eventdlg") {
    // The log keeps the caller's spelling, not the lowered one: EVENTDLG is logged as EVENTDLG.
    Record("CreateControl " + vexbase::WideToUtf8(className));
    // Nothing here keeps or deletes the new control; the caller gets the sole pointer from this
    // function.
    return new CEventDlg();
  }
  if (wanted == L"videownd") {
    Record("CreateControl " + vexbase::WideToUtf8(className));
    return new CVideoWndUI();
  }
  return nullptr;
}

}  // namespace standins
