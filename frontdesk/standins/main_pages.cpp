#include "standins/main_pages.h"

#include <vexor/base/text.h>
#include <vexor/directui/container.h>

#include <algorithm>
#include <cwctype>

#include "playback/replay_scale_ui.h"
#include "shell/start_commands.h"
#include "standins/standin_log.h"
#include "video/video_wnd_ui.h"
#include "video/event_dlg.h"
#include "video/replay_wnd_ui.h"

namespace {

struct MainPageAnswers {
  std::vector<HWND> replayCells;
};

MainPageAnswers& PageAnswers() {
  static MainPageAnswers answers;
  return answers;
}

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

void CVideoReplayPage::GetCellWindows(std::vector<HWND>* out) const {
  if (out) *out = PageAnswers().replayCells;
}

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
  if (wanted == L"replaywnd") {
    Record("CreateControl " + vexbase::WideToUtf8(className));
    return new CReplayWndUI();
  }
  if (wanted == L"videownd") {
    Record("CreateControl " + vexbase::WideToUtf8(className));
    return new CVideoWndUI();
  }
  if (wanted == L"replayscale") {
    Record("CreateControl " + vexbase::WideToUtf8(className));
    return new playback::CReplayScaleUI();
  }
  return nullptr;
}

void SetReplayCellWindows(std::vector<HWND> windows) { PageAnswers().replayCells = std::move(windows); }

}  // namespace standins
