/*
 * Shows the language choice and keeps g_nInstallerLang in step with it, so that InstallerText
 * answers in the language picked. Init preselects a language from the client's login.ini; a new
 * selection changes the global and writes the texts again. Next and the exit question end the
 * modal run with different results, which the startup code tells apart.
 */
#include "lang_sel_dlg.h"

#include <corekit/ini_file.h>
#include <vexor/base/text.h>
#include <vexor/directui/combo.h>

#include "installer_lang.h"
#include "installer_layouts.h"
#include "message_box_dlg.h"
#include "process_logic.h"

UI_BEGIN_EVENT_TABLE(CLangSelDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"itemselect", L"LangType", OnLangSelect)
UI_ON_NOTIFY(L"click", L"BtnClose", OnExitQuestion)
UI_ON_NOTIFY(L"click", L"BtnNext", OnNext)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnExitQuestion)
UI_END_EVENT_TABLE()

CLangSelDlg::CLangSelDlg() : CAppWindow(kLangSelLayout, 255, true) {
  // Needs setup.ini already exported by ExportSetting. If the key is missing, the name stays empty
  // and ProductDisplayName is given the empty string.
  CProcessLogic::GetInstance()->ReadSetupString(&productName_, L"SetupInfo", L"ProductENName");
}

// The low four bits of a WM_SYSCOMMAND wParam are for the system's own use, so they are masked
// off: 0xF063 still counts as SC_CLOSE, 0xF060.
LRESULT CLangSelDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The system's Close (Alt+F4) does nothing: leaving goes through the question.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) return 0;
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

// Can be called again at any time: each text is looked up afresh in the current language, and a
// control missing from the layout is passed over.
void CLangSelDlg::ApplyTexts() {
  const std::wstring product = ProductDisplayName(productName_);
  if (auto* title = FindControl(L"TitleText")) {
    title->SetText(FormatInstallerText(L"%ls %ls", product.c_str(), InstallerText(L"安装向导", L"Installation Wizard")));
  }
  if (auto* close = FindControl(L"BtnClose")) close->SetToolTip(InstallerText(L"关闭", L"Close"));
  if (auto* next = FindControl(L"BtnNext")) next->SetText(InstallerText(L"下一步(<u>N</u>)", L"Next(<u>N</u>)"));
  if (auto* cancel = FindControl(L"BtnCancel")) cancel->SetText(InstallerText(L"取消(<u>C</u>)", L"Cancel(<u>C</u>)"));
  if (auto* tip = FindControl(L"LangTip")) tip->SetText(InstallerText(L"语言：", L"Language："));
}

void CLangSelDlg::Init() {
  // Comes before the list is looked up, so the window has its texts even when the layout has no
  // language list.
  ApplyTexts();
  auto* list = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"LangType"));
  if (!list) return;
  list->AddItem(L"中文（简体）");
  list->AddItem(L"English");
  std::wstring data;
  GetDataDir(&data);
  // A first setup offers the client's language (the system's locale for a
  // new user), not always Chinese.
  const int stored = lIniFile(vexbase::WideToUtf8(data) + "login.ini").readInteger("Language", "InstallType", 0);
  const bool english = InstallLanguageIsEnglish(stored);
  g_nInstallerLang = english ? 2 : 0;
  ApplyTexts();
  // Item 0 is Chinese (language 0) and item 1 English (language 2). OnLangSelect relies on the
  // order of the AddItem calls above.
  list->SelectItem(english ? 1 : 0, false, true);
}

void CLangSelDlg::OnLangSelect(DirectUICore::TNotifyUI&) {
  auto* list = dynamic_cast<DirectUICore::CComboUI*>(FindControl(L"LangType"));
  if (!list) return;
  g_nInstallerLang = list->GetCurSel() == 0 ? 0 : 2;
  ApplyTexts();
  InvalidateRect(GetHWND(), nullptr, FALSE);
}

void CLangSelDlg::OnNext(DirectUICore::TNotifyUI&) { Close(1); }

void CLangSelDlg::OnClose(DirectUICore::TNotifyUI&) {
  const std::wstring text = FormatInstallerText(
      InstallerText(L"是否退出%ls的安装？", L"Whether you exit the installation of %ls?"),
      ProductDisplayName(productName_).c_str());
  // Anything but OK keeps the dialog open with the language as it was.
  if (RunInstallerBox(GetHWND(), text, InstallerText(L"提示", L"Note"), 1, WS_EX_TOOLWINDOW,
                      BoxPlacement::kBesideOwner) != 1) {
    return;
  }
  Close(2);
  PostQuitMessage(0);
}
