#include "standins/main_pages.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>

#include <algorithm>
#include <cwctype>

#include "shell/start_commands.h"
#include "standins/standin_log.h"
#include "video/video_wnd_ui.h"
#include "video/event_dlg.h"

namespace {

std::wstring LowerClassName(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

}  // namespace

void CStandInPage::InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                            DirectUICore::CPaintManagerUI* paintManager) {
  m_pRoot = root;
  m_pOwner = owner;
  m_pPaintManager = paintManager;
  Note(std::string("InitPage ") + (root ? vexbase::WideToUtf8(root->GetName()) : std::string("-")));
}

void CStandInPage::Note(const std::string& operation) const { standins::Record(name_ + "." + operation); }

void CAppCenterPage::OnOpenApp(const KefuPageRequest& request) {
  Note("OnOpenApp " + std::to_string(request.page) + " " + std::to_string(request.subpage) + " " +
       std::to_string(request.item) + " " + std::to_string(request.param));
}

namespace standins {

DirectUICore::CControlUI* CreateMainControl(const std::wstring& className) {
  const std::wstring wanted = LowerClassName(className);
  if (wanted == L"eventdlg") {
    Record("CreateControl " + vexbase::WideToUtf8(className));
    return new CEventDlg();
  }
  if (wanted == L"videownd") {
    Record("CreateControl " + vexbase::WideToUtf8(className));
    return new CVideoWndUI();
  }
  return nullptr;
}

}  // namespace standins
