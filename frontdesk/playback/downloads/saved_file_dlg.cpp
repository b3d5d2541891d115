/*
 * Tells the user that a file was saved and lets them go to it on disk. OpenRecordSusDlg creates
 * the window and SetKind then picks the texts and fits the window to them, so the labels Init
 * looks up must be known by then. The kind also decides, through BaseFolder, which folder
 * OnOpenDir tests before it shows anything. The window's handle is put in AppContext at the end of
 * opening and taken out again by OnFinalMessage.
 */
#include "playback/downloads/saved_file_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/label.h>
#include <vexor/directui/text_fit.h>

#include <sys/stat.h>

#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/helpers/app_paths.h"
#include "ui/desktop_folders.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"

namespace {

struct SavedFileTexts {
  int kind;
  const char* title;
  const char* tip;
};

// A kind without a row, such as 3, changes neither text, so the dialog keeps what its layout
// holds.
constexpr SavedFileTexts kSavedFileTexts[] = {
    {0, "STRING_RECORD_SUS", "STRING_RECORD_SUS_TIP"},
    {1, "STRING_SNAP_SUC_RGP", "STRING_SNAP_LOOK_RGP"},
    {2, "STRING_EXPORT_SUC_RGP", "STRING_EXPORT_LOOK_RGP"},
    {4, "STRING_EXPORT_SUC_RGP", "STRING_EXPORT_SUCC"},
    {5, "STRING_EXPORT_SUC_RGP", "STRING_EXPORT_SUCC"},
};

// A folder of that name or a path stat cannot read counts as missing, which makes OnOpenDir open
// the base folder instead.
bool SavedFileExists(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && stat(vexbase::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CRecordSusDlg, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnClose", OnBtnClose)
UI_ON_NOTIFY(L"click", L"OpenDir", OnOpenDir)
UI_END_EVENT_TABLE()

void CRecordSusDlg::Init() {
  title_ = FindControl(L"title");
  tip_ = FindControl(L"suctip");
}

void CRecordSusDlg::SetKind(const std::wstring& filePath, int kind) {
  filePath_ = filePath;
  kind_ = kind;
  for (const SavedFileTexts& texts : kSavedFileTexts) {
    if (texts.kind != kind) continue;
    if (title_) title_->SetText(LangText(texts.title));
    if (tip_) tip_->SetText(LangText(texts.tip));
  }
  // The dialog keeps its width and takes the lines its text needs.
  DirectUICore::FitWindowToText(*this, pm_, dynamic_cast<DirectUICore::CLabelUI*>(tip_));
}

void CRecordSusDlg::SetFilePath(const std::wstring& filePath) { folder_ = FolderPartOf(filePath); }

// Kinds 0 and 1 read the configuration at the click, so a path changed while the dialog is open
// counts. Kind 2 depends on SetFilePath having stored the folder.
std::wstring CRecordSusDlg::BaseFolder() const {
  HubletCfg* config = GetConfigPtr();
  switch (kind_) {
    case 0: return config ? vexbase::Utf8ToWide(config->GetRecordSavePath()) : std::wstring();
    case 1: return config ? vexbase::Utf8ToWide(config->GetSnapshotPath()) : std::wstring();
    case 2: return folder_;
    case 4:
    case 5: return GetUserDataPath();
    default: return std::wstring();
  }
}

// A saved file is never opened by name: it is revealed in its folder.
void CRecordSusDlg::OnOpenDir(DirectUICore::TNotifyUI&) {
  const std::wstring base = BaseFolder();
  const AppContext* context = GetAppContext();
  const HWND main = context ? context->hMainWnd : nullptr;
  if (!base.empty() && IsDirectory(base)) {
    if (SavedFileExists(filePath_)) {
      RevealFileOrTell(filePath_, main);
    } else {
      OpenFolderOrTell(base, main);
    }
  } else {
    ShowNotifyMsg(LangText("STRING_SAVE_PATH_ERR_RGP"));
  }
  Close(1);
}

void CRecordSusDlg::OnFinalMessage(HWND hwnd) {
  AppContext* context = GetAppContext();
  // The handle is compared first so that a dialog closing late does not wipe the handle of a newer
  // one.
  if (context && context->hRecordSusDlg == hwnd) context->hRecordSusDlg = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

void OpenRecordSusDlg(int kind, const std::wstring& filePath) {
  AppContext* context = GetAppContext();
  HWND owner = context ? context->hMainWnd : nullptr;
  auto* dialog = new CRecordSusDlg();
  if (!dialog->Create(owner, LangText("STRING_TIP").c_str(), WS_POPUP, WS_EX_TOOLWINDOW)) {
    // Without a window the object is freed here; after a successful Create only the handle is
    // kept.
    delete dialog;
    return;
  }
  dialog->SetKind(filePath, kind);
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  dialog->SetFilePath(filePath);
  if (context) context->hRecordSusDlg = dialog->GetHWND();
}
