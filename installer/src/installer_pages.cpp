/*
 * Fills the wizard's pages with texts in the chosen language and keeps the installing page moving
 * during the copy. Init has to run first on a page, as it stores the manager and looks up the
 * controls that later calls write to. From then on timer ticks change the picture, while progress
 * messages bring the count of moved files, which is set against the total held by CProcessLogic.
 */
#include "installer_pages.h"

#include <vexor/directui/control.h>
#include <vexor/directui/progress.h>

#include "installer_lang.h"
#include "process_logic.h"

namespace {

// The slides of the installing page, shown in turn.
constexpr DWORD kSlideColours[] = {0xFFEBECF1, 0xFFE3EEFB, 0xFFE8F5E9, 0xFFFFF3E0};

// A control that the layout lacks is skipped, so the page still gets its other texts.
void SetPageText(DirectUICore::CPaintManagerUI* pm, const wchar_t* name, const std::wstring& text) {
  if (auto* control = pm->FindControl(name)) control->SetText(text);
}

}  // namespace

void CInstallerPage::Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) {
  pm_ = pm;
  hwnd_ = hwnd;
  page_ = page;
}

void CWelcomeImpl::Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) {
  CInstallerPage::Init(pm, hwnd, page);
  const std::wstring name = InstallerText(L"霄汀远望", L"Lumavue");
  SetPageText(pm, L"ProductName", name);
  SetPageText(pm, L"InstallTips",
              FormatInstallerText(InstallerText(L"安装向导将在您的计算机中安装 %ls",
                                                L"The installation wizard will install %ls on your computer."),
                                  name.c_str()) +
                  L"\r\n" + InstallerText(L"若要继续，请单击“下一步”", L"Please click \"next\" to continue."));
}

// The timer is bound by control name: StartSlideShow sets it on page_, so the slides move only if
// that container is the one named InstallingLayout.
UI_BEGIN_EVENT_TABLE(CInstallingImpl, CInstallerPage)
UI_ON_NOTIFY(L"timer", L"InstallingLayout", OnSlideTimer)
UI_ON_MESSAGE(WM_INSTALL_PROGRESS, OnProgress)
UI_END_EVENT_TABLE()

void CInstallingImpl::Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) {
  CInstallerPage::Init(pm, hwnd, page);
  picture_ = pm->FindControl(L"InstallingPic");
  text_ = pm->FindControl(L"InstallingText");
  progress_ = pm->FindControl(L"InstallingProgress");
  SetStatusText(InstallerText(L"正在安装...", L"Installing…"));
  if (auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(progress_)) bar->SetMaxValue(100);
  slideIndex_ = 0;
  if (picture_) picture_->SetBkColor(kSlideColours[0]);
}

// page_ is null until Init, which sets pm_ along with it, so this one test also keeps an early
// call from using a null manager.
void CInstallingImpl::StartSlideShow() {
  if (page_) pm_->SetTimer(page_, kSlideTimer, kSlidePeriodMs);
}

void CInstallingImpl::SetStatusText(const std::wstring& text) {
  status_ = text;
  if (text_) text_->SetText(text);
}

void CInstallingImpl::OnSlideTimer(DirectUICore::TNotifyUI&) {
  // Runs 0, 1, 2, 3 and back to 0. The 4 is the length of kSlideColours and has to change with it.
  slideIndex_ = (slideIndex_ + 1) % 4;
  if (picture_) picture_->SetBkColor(kSlideColours[slideIndex_]);
}

LRESULT CInstallingImpl::OnProgress(WPARAM, LPARAM lParam, bool& handled) {
  // The bar counts the moved files against the run's total.
  const uint32_t total = CProcessLogic::GetInstance()->m_nTotalFiles;
  const long long moved = static_cast<long long>(lParam);
  // 30 files moved of 120 give 25. With a total of 0 the count itself is taken, which avoids a
  // division by zero, and the clamp below keeps it within the bar's 0 to 100.
  long long value = total ? moved * 100 / total : moved;
  if (value < 0) value = 0;
  if (value > 100) value = 100;
  lastProgress_ = static_cast<int>(value);
  if (auto* bar = dynamic_cast<DirectUICore::CProgressUI*>(progress_)) bar->SetValue(lastProgress_);
  handled = true;
  return 0;
}

void CFinishImpl::Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) {
  CInstallerPage::Init(pm, hwnd, page);
  SetPageText(pm, L"InstallComplete", InstallerText(L"安装完成", L"Installation is complete"));
  SetPageText(pm, L"BtnExperience", InstallerText(L"立即体验", L"running"));
  if (auto* website = pm->FindControl(L"BtnWebsite")) {
    website->SetVisible(true);
    website->SetText(InstallerText(L"查看网站", L"view website"));
  }
  SetPageText(pm, L"BtnNewFeatures", InstallerText(L"开机启动", L"powerboot"));
}
