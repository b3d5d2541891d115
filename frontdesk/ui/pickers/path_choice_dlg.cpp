/*
 * Prompts for an export's folder and file name, working on strings owned by the caller.
 * ShowPathChoice lends the dialog pointers to them and to a local result; Init copies the texts
 * into the edits, OnBrowse changes only the directory edit, and OnOk copies both back. The result
 * string carries the outcome, so the three strings must outlive the window.
 */
#include "ui/pickers/path_choice_dlg.h"

#include <vexor/directui/edit.h>
#include <vexor/win32/windows.h>

#include <cwchar>

#include "base/app_context.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"

namespace {

void SetPathText(DirectUICore::CControlUI* control, const std::wstring& text) {
  if (!control) return;
  control->SetText(text);
  control->SetToolTip(text);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CPathChoiceDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"Close", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnOk", OnOk)
UI_ON_NOTIFY(L"click", L"BtnCancel", OnCancel)
UI_ON_NOTIFY(L"click", L"BtnBrowser", OnBrowse)
UI_END_EVENT_TABLE()

CPathChoiceDlg::CPathChoiceDlg(std::wstring* result, std::wstring* folder, std::wstring* fileName,
                               const DirectUICore::UIString& layout, bool selfDelete)
    : CAppWindow(layout, 255, selfDelete), result_(result), folder_(folder), fileName_(fileName) {}

void CPathChoiceDlg::Init() {
  if (auto* name = dynamic_cast<DirectUICore::CEditUI*>(FindControl(L"EditFileName"))) {
    name->SetMaxChar(100);
    SetPathText(name, fileName_ ? *fileName_ : std::wstring());
  }
  SetPathText(FindControl(L"EditSaveDir"), folder_ ? *folder_ : std::wstring());
}

LRESULT CPathChoiceDlg::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // wcschr also matches the terminating zero, so a zero wParam has to be excluded. A refused
  // character is dropped only while the name edit has the focus; ':' typed elsewhere goes on to
  // the base class.
  if (msg == WM_CHAR && std::wcschr(kRefusedChars, static_cast<wchar_t>(wParam)) && wParam != 0) {
    DirectUICore::CControlUI* focus = pm_.GetFocus();
    if (focus && focus->GetName() == L"EditFileName") return 0;
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

LRESULT CPathChoiceDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Only a still empty result becomes a cancel, so the "OK" set by OnOk survives the closing.
  if (result_ && result_->empty()) *result_ = L"Cancel";
  return CAppWindow::OnClose(msg, wParam, lParam, handled);
}

void CPathChoiceDlg::OnBrowse(DirectUICore::TNotifyUI&) {
  std::wstring path;
  // A failed or cancelled pick leaves the edit's text alone.
  if (BrowseForFolder(path, LangText("STRING_SELECT_EXPORTPATH"))) SetPathText(FindControl(L"EditSaveDir"), path);
}

void CPathChoiceDlg::OnOk(DirectUICore::TNotifyUI&) {
  if (DirectUICore::CControlUI* dir = FindControl(L"EditSaveDir"); dir && folder_) *folder_ = dir->GetText();
  if (DirectUICore::CControlUI* name = FindControl(L"EditFileName"); name && fileName_) *fileName_ = name->GetText();
  if (result_) *result_ = L"OK";
  Close(1);
}

void CPathChoiceDlg::OnCancel(DirectUICore::TNotifyUI&) {
  if (result_) *result_ = L"Cancel";
  Close(2);
}

bool ShowPathChoice(std::wstring& folder, std::wstring& fileName) {
  std::wstring result;
  // The selfDelete default is true, so after ShowModal the dialog pointer is not used again and
  // the answer is read from the local string.
  auto* dialog = new CPathChoiceDlg(&result, &folder, &fileName);
  AppContext* context = GetAppContext();
  if (!dialog->Create(context ? context->hMainWnd : nullptr, LangText("STRING_TIP").c_str(),
                      WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW)) {
    delete dialog;
    return false;
  }
  dialog->CenterWindow();
  dialog->ShowModal();
  return result == L"OK";
}
