/*
 * Drives a four-page setup wizard in one window. The button handlers and the worker's messages
 * change currentPage_ and pass it to SwitchPage, which sets the shared buttons for that page,
 * shows it and fades the window in. NextStep is the way forward: it leaves the path page only when
 * the folder check allows it, and entering page 3 starts the install. Leaving by a button goes
 * through OnClose, which refuses during a run, asks first on the earlier pages, and on page 4
 * hands over to Finish, where the finish page's ticks are acted on.
 */
#include "installer_dlg.h"

#include <corekit/ini_file.h>
#include <vexor/base/clock.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/control.h>

#include "installer_lang.h"
#include "installer_layouts.h"
#include "message_box_dlg.h"
#include "process_logic.h"

namespace {

// Page n is entry n - 1, here and in pages_: PathSelectLayout, entry 1, is page 2.
constexpr const wchar_t* kPageNames[4] = {L"WelcomeLayout", L"PathSelectLayout", L"InstallingLayout", L"FinishLayout"};

void ShowWizardControl(DirectUICore::CPaintManagerUI& pm, const wchar_t* name, bool visible) {
  if (auto* control = pm.FindControl(name)) control->SetVisible(visible);
}

void EnableWizardControl(DirectUICore::CPaintManagerUI& pm, const wchar_t* name, bool enabled) {
  if (auto* control = pm.FindControl(name)) control->SetEnabled(enabled);
}

// A missing control, or one that is not a check box, counts as unticked.
bool WizardBoxTicked(DirectUICore::CPaintManagerUI& pm, const wchar_t* name) {
  auto* box = dynamic_cast<DirectUICore::CCheckBoxUI*>(pm.FindControl(name));
  return box && box->GetCheck();
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CInstallerDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMinimize)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseClick)
UI_ON_NOTIFY(L"click", L"BtnPrevious", OnPrevious)
UI_ON_NOTIFY(L"click", L"BtnNext", OnNext)
UI_ON_NOTIFY(L"click", L"BtnCancelOrFinish", OnCloseClick)
UI_ON_MESSAGE(WM_INSTALL_COMPLETE, InstallComplete)
UI_ON_MESSAGE(WM_INSTALL_FAILED, InstallFailed)
UI_END_EVENT_TABLE()

CInstallerDlg::CInstallerDlg() : CAppWindow(kInstallerLayout, 255, true) {
  CProcessLogic::GetInstance()->ReadSetupString(&productName_, L"SetupInfo", L"ProductENName");
}

CInstallerDlg::~CInstallerDlg() { PostQuitMessage(0); }

LRESULT CInstallerDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of wParam itself, so they are masked off before the comparison.
  // Swallowing SC_CLOSE keeps the system menu and Alt+F4 from going round the checks in OnClose.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

int CInstallerDlg::Box(const std::wstring& text, int type, HWND owner) {
  return RunInstallerBox(owner, text, InstallerText(L"提示", L"Note"), type);
}

void CInstallerDlg::Init() {
  for (int i = 0; i < 4; ++i) pages_[i] = FindControl(kPageNames[i]);
  welcome_ = std::make_unique<CWelcomeImpl>();
  pathSel_ = std::make_unique<CPathSelImpl>();
  installing_ = std::make_unique<CInstallingImpl>();
  finish_ = std::make_unique<CFinishImpl>();
  welcome_->Init(&pm_, GetHWND(), pages_[0]);
  pathSel_->Init(&pm_, GetHWND(), pages_[1]);
  installing_->Init(&pm_, GetHWND(), pages_[2]);
  finish_->Init(&pm_, GetHWND(), pages_[3]);
  pm_.AddNotifier(welcome_.get());
  pm_.AddNotifier(pathSel_.get());
  pm_.AddNotifier(installing_.get());
  // Progress arrives as a window message, not as a control notification, so this page is
  // registered both ways.
  pm_.AddMessageFilter(installing_.get());
  pm_.AddNotifier(finish_.get());
  const struct {
    const wchar_t* name;
    bool tooltip;
    const wchar_t* chinese;
    const wchar_t* english;
  } texts[] = {{L"TitleText", false, L"安装向导", L"Installation Wizard"},
               {L"BtnMin", true, L"最小化", L"Minimize"},
               {L"BtnClose", true, L"关闭", L"Close"},
               {L"BtnPrevious", false, L"上一步(<u>P</u>)", L"Previous(<u>P</u>)"},
               {L"BtnNext", false, L"下一步(<u>N</u>)", L"Next(<u>N</u>)"},
               {L"BtnCancelOrFinish", false, L"取消(<u>C</u>)", L"Cancel(<u>C</u>)"},
               {L"BtnSelPath", false, L"打开文件夹", L"open folder"}};
  for (const auto& t : texts) {
    auto* control = FindControl(t.name);
    if (!control) continue;
    // The two title bar buttons keep the signs the layout gives them and get their words only as a
    // tooltip.
    if (t.tooltip) control->SetToolTip(InstallerText(t.chinese, t.english));
    else control->SetText(InstallerText(t.chinese, t.english));
  }
  currentPage_ = 1;
  SwitchPage(1);
  pm_.SetOpacity(255);
}

// Leaves currentPage_ alone, so callers set it first, as NextStep and OnPrevious do; OnClose
// decides by that field, not by the page on show.
void CInstallerDlg::SwitchPage(int page) {
  CProcessLogic* logic = CProcessLogic::GetInstance();
  for (auto* container : pages_) {
    if (container) container->SetVisible(false);
  }
  if (page < 1 || page > 4) {
    Box(FormatInstallerText(InstallerText(L"切换页码异常：%d", L"Switching page is abnormal:%d"), page), 1, nullptr);
    return;
  }
  switch (page) {
    case 1:
      ShowWizardControl(pm_, L"BtnPrevious", false);
      logic->m_hNotifyWnd = GetHWND();
      break;
    case 2:
      ShowWizardControl(pm_, L"BtnPrevious", true);
      if (logic->m_bInstalled) {
        const std::wstring earlier = logic->GetInstallPath();
        // Done once only: a user who goes back to page 1 and forward again keeps the folder picked
        // in between.
        if (!pathSel_->m_bTakenEarlierPath) {
          // The space line and its check follow the earlier folder's disk,
          // not the proposed folder's the page was opened with.
          pathSel_->m_strPath = earlier;
          pathSel_->ShowPath(earlier);
          pathSel_->m_bTakenEarlierPath = 1;
        }
        logic->SetInstallPath(earlier);
      }
      break;
    case 3: {
      ShowWizardControl(pm_, L"BtnPrevious", false);
      ShowWizardControl(pm_, L"BtnNext", false);
      EnableWizardControl(pm_, L"BtnCancelOrFinish", false);
      EnableWizardControl(pm_, L"BtnClose", false);
      installing_->StartSlideShow();
      logic->RemoveOldShortcuts();
      // The folder chosen on page 2 replaces whatever install path was set before, and it is
      // created and stored before StartOperate begins the run.
      const std::wstring folder = pathSel_->GetSelectedPath();
      logic->CreateDir(folder);
      logic->SetInstallPath(folder);
      installing_->SetStatusText(logic->m_bInstalled ? InstallerText(L"正在升级...", L"Upgrading…")
                                                     : InstallerText(L"正在安装...", L"Installing…"));
      // When no run could start, the buttons give the user a way out.
      workerFailed_ = !logic->StartOperate(GetHWND());
      EnableWizardControl(pm_, L"BtnCancelOrFinish", workerFailed_);
      EnableWizardControl(pm_, L"BtnClose", workerFailed_);
      break;
    }
    // Only page 4 gets here, as the range check above has turned away everything else.
    default:
      ShowWizardControl(pm_, L"BtnPrevious", false);
      ShowWizardControl(pm_, L"BtnNext", false);
      if (auto* finish = FindControl(L"BtnCancelOrFinish")) {
        finish->SetText(InstallerText(L"完成(<u>F</u>)", L"Finish(<u>F</u>)"));
        // The layout gave this button the shortcut C for Cancel; it has to change along with the
        // underlined letter.
        finish->SetAttribute(L"shortcut", L"F");
        finish->SetEnabled(true);
      }
      EnableWizardControl(pm_, L"BtnClose", true);
      break;
  }
  if (pages_[page - 1]) pages_[page - 1]->SetVisible(true);
  InvalidateRect(GetHWND(), nullptr, FALSE);
  FadeIn();
}

void CInstallerDlg::FadeIn() {
  // Opacity is counted in hundredths to keep the step of 10.2 exact: 102, 112, 122 and so on up to
  // 244, 15 steps of 20 ms. The calling thread is held for about 300 ms, and the last value, 255,
  // is set after the loop.
  for (int k = 10200; k < 25500; k += 1020) {
    pm_.SetOpacity(static_cast<BYTE>(k / 100));
    vexbase::Clock().SleepMs(20);
  }
  pm_.SetOpacity(255);
}

void CInstallerDlg::OnMinimize(DirectUICore::TNotifyUI&) {
  if (IsWindow(GetHWND())) ::ShowWindow(GetHWND(), SW_MINIMIZE);
}

void CInstallerDlg::OnPrevious(DirectUICore::TNotifyUI&) {
  if (currentPage_ < 1) currentPage_ = 1;
  // SwitchPage shows the Previous button on page 2 only, so the usual move is from 2 to 1.
  currentPage_ = currentPage_ == 3 ? 2 : currentPage_ == 4 ? 3 : 1;
  SwitchPage(currentPage_);
}

void CInstallerDlg::OnNext(DirectUICore::TNotifyUI&) { NextStep(); }

void CInstallerDlg::NextStep() {
  if (currentPage_ > 4) currentPage_ = 4;
  int spaceNeed = -1;
  CProcessLogic::GetInstance()->ReadSetupInt(L"SetupInfo", L"SpaceNeed", &spaceNeed);
  if (currentPage_ == 1) {
    currentPage_ = 2;
  } else if (currentPage_ == 2) {
    pathSel_->CheckPath();
    // Codes 1 to 3 keep the user on page 2 with a reason. Code 4 asks, and an answer of 2 stays as
    // well. Any other code moves on to page 3, where SwitchPage starts the install at once.
    switch (pathSel_->m_nCheckCode) {
      case 1:
        Box(InstallerText(L"安装路径错误！请重新选择！", L"Installation path is incorrect!please select again!"), 0,
            GetHWND());
        return;
      case 2:
        Box(FormatInstallerText(
                InstallerText(L"磁盘空间不足，当前选择路径无效，请重新选择！(软件所需空间为：%dM)",
                              L"The disk space is lacking.please select a valid path!(space requirements for software: %d M)"),
                spaceNeed),
            0, GetHWND());
        return;
      case 3:
        Box(L"系统权限限制，建议使用默认路径或非系统分区安装", 0, GetHWND());
        return;
      case 4:
        if (Box(L"安装在用户临时目录会出现问题，是否继续？", 1, GetHWND()) == 2) return;
        currentPage_ = 3;
        break;
      default:
        currentPage_ = 3;
        break;
    }
  } else {
    currentPage_ = 4;
  }
  SwitchPage(currentPage_);
}

LRESULT CInstallerDlg::InstallComplete(WPARAM, LPARAM, bool& handled) {
  CProcessLogic::GetInstance()->WriteLog(L"[CInstallerDlg::InstallComplete]CInstallerDlg::InstallCompele!");
  // Forces NextStep into its last branch, which leads to page 4; with 2 here it would check the
  // path and could start a second run.
  currentPage_ = 3;
  NextStep();
  handled = true;
  return 0;
}

LRESULT CInstallerDlg::InstallFailed(WPARAM wParam, LPARAM lParam, bool& handled) {
  const auto* text = reinterpret_cast<const wchar_t*>(wParam);
  handled = true;
  // A message marked kRunGoesOn is only shown, and the wizard stays open. For example, any other
  // lParam also sets workerFailed_ and closes the wizard once the box is dismissed.
  const bool ended = lParam != kRunGoesOn;
  if (ended) workerFailed_ = true;
  RunInstallerBox(GetHWND(), text ? text : L"", InstallerText(L"提醒", L"Reminder"), 0);
  // Posted, not sent, so this handler returns to the waiting worker before the window handles the
  // close.
  if (ended) PostMessage(WM_CLOSE, 1);
  return 0;
}

// Serves both the title bar's close button and the Cancel or Finish button, so on page 4 either
// one completes the setup.
void CInstallerDlg::OnClose(DirectUICore::TNotifyUI&) {
  if (currentPage_ == 4) {
    Finish();
    return;
  }
  if (currentPage_ == 3 && !workerFailed_) return;  // the run cannot be left halfway
  const std::wstring text =
      FormatInstallerText(InstallerText(L"是否退出%ls的安装？", L"Whether you exit the installation of %ls?"),
                          ProductDisplayName(productName_).c_str());
  if (Box(text, 1, GetHWND()) == 1) PostMessage(WM_CLOSE, 1);
}

void CInstallerDlg::Finish() {
  CProcessLogic* logic = CProcessLogic::GetInstance();
  ::ShowWindow(GetHWND(), SW_HIDE);
  bool startNow = WizardBoxTicked(pm_, L"BtnExperience");
  bool website = WizardBoxTicked(pm_, L"BtnWebsite");
  const bool atLogin = WizardBoxTicked(pm_, L"BtnNewFeatures");
  if (rebootChosen_) startNow = website = false;
  std::wstring data;
  // The language is on disk before RunClient below, and ClientLanguageIsEnglish reads the Type
  // value. Without a data folder this step is skipped and the rest still runs.
  if (GetDataDir(&data)) {
    lIniFile login(vexbase::WideToUtf8(data) + "login.ini");
    login.writeInteger("Language", "InstallType", g_nInstallerLang);
    login.writeInteger("Language", "Type", g_nInstallerLang);
    login.updateToFile();
  }
  if (startNow) logic->RunClient();
  if (website) logic->OpenWebSite();
  // An unticked box removes the entry, so one left by an earlier setup does not survive.
  if (atLogin) logic->WriteRunKey();
  else logic->DeleteRunKey();
  PostMessage(WM_CLOSE, 1);
}
