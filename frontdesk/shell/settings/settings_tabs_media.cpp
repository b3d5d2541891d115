/*
 * Edits the snapshot and recording folders, and the stream, video and language options. Each tab
 * fills its controls from its model in InitTab and copies them back in SaveTab. The folder buttons
 * work on the text in the edits, so a picked folder reaches the model only on saving. The file tab
 * writes on every save, while the options tab raises `changed` only for a value that differs.
 */
#include "shell/settings/settings_tabs_media.h"

#include <vexor/directui/control.h>

#include "base/notify_boxes.h"
#include "shell/settings/settings_models.h"
#include "ui/desktop_folders.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"
#include "base/helpers/text_convert.h"

namespace {

constexpr int kSettingsEnglish = 2;
constexpr int kSettingsChinese = 1;

// Stores `value` in `field`, raising the model's flag, when it differs.
void StoreChanged(CCfgBase& model, int32_t& field, int32_t value) {
  // An equal value returns without lowering the flag, so a change found in an earlier field still
  // counts.
  if (field == value) return;
  field = value;
  model.changed = 1;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CFileSetContainer, CBaseContainer)
UI_ON_NOTIFY(L"click", L"BtnSnapShotChangeDir", OnSnapshotChangeDir)
UI_ON_NOTIFY(L"click", L"BtnRecordChangeDir", OnRecordChangeDir)
UI_ON_NOTIFY(L"click", L"BtnSnapShotOpenDir", OnSnapshotOpenDir)
UI_ON_NOTIFY(L"click", L"BtnRecordOpenDir", OnRecordOpenDir)
UI_END_EVENT_TABLE()

void CFileSetContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CCfgFile& model = CCfgFile::Get();
  model.Load();
  if (auto* edit = Find(L"EditSnapShotPath")) edit->SetText(model.snapshotFolder);
  if (auto* edit = Find(L"EditRecordPath")) edit->SetText(model.recordFolder);
}

bool CFileSetContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  CCfgFile& model = CCfgFile::Get();
  // A missing edit leaves the loaded folder in the model, and that folder is then saved back as it
  // was.
  if (auto* edit = Find(L"EditSnapShotPath")) model.snapshotFolder = edit->GetText();
  if (auto* edit = Find(L"EditRecordPath")) model.recordFolder = edit->GetText();
  model.changed = 1;
  return model.Apply();
}

// The snapshot and recording handlers share two helpers and differ only in the edit they name and
// the tip for a missing folder.
void CFileSetContainer::OnSnapshotChangeDir(DirectUICore::TNotifyUI&) { ChangeDir(L"EditSnapShotPath"); }
void CFileSetContainer::OnRecordChangeDir(DirectUICore::TNotifyUI&) { ChangeDir(L"EditRecordPath"); }
void CFileSetContainer::OnSnapshotOpenDir(DirectUICore::TNotifyUI&) {
  OpenDir(L"EditSnapShotPath", "STRING_SNAPSHOT_TIP");
}
void CFileSetContainer::OnRecordOpenDir(DirectUICore::TNotifyUI&) { OpenDir(L"EditRecordPath", "STRING_RECORDSAVE_TIP"); }

void CFileSetContainer::ChangeDir(const wchar_t* editName) {
  DirectUICore::CControlUI* edit = Find(editName);
  if (!edit) return;
  // Passed by reference below: the picked folder comes back in this same variable.
  std::wstring folder = edit->GetText();
  // A cancelled picker, or a pick that is no existing folder, changes nothing.
  if (!BrowseForFolder(folder, LangText("STRING_SEL_SCREEN_PATH"))) return;
  // Folders are shown with a closing slash: "/data/snap" becomes "/data/snap/", while "/" stays as
  // it is. The empty test comes first because back() on an empty string is undefined.
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  edit->SetText(folder);
}

void CFileSetContainer::OpenDir(const wchar_t* editName, const char* missingTipKey) {
  DirectUICore::CControlUI* edit = Find(editName);
  // A missing edit is treated like an empty one and ends in the tip.
  const std::wstring folder = edit ? edit->GetText() : std::wstring();
  if (!folder.empty() && IsDirectory(folder)) {
    OpenFolderOrTell(folder, owner_);
    return;
  }
  ShowNotifyMsg(LangText(missingTipKey), owner_);
}

void CParamSetContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CCfgParam& model = CCfgParam::Get();
  model.Load();
  // The two streams of the stream list (0 the first, 1 the second).
  FillCombo(L"PlayStream", {"STRING_BASE_HD", "STRING_BASE_SD"}, model.defaultStream);
  FillCombo(L"CbRate", {"STRING_BASE_HD", "STRING_BASE_SD"}, model.batchStream);
  Select(L"BtnShowName", model.showCameraNames != 0);
  Select(L"CbxVedioTrade", model.reopenLastVideos != 0);
  Select(L"CbxVideoDecode", model.hardwareDecoding != 0);
  // The box is hidden but was still selected to match the model, so SaveTab reads the stored value
  // back instead of turning the option off.
  if (auto* decode = Find(L"CbxVideoDecode")) decode->SetVisible(false);
  Select(L"CbxVideoRender", model.softwareRendering != 0);
  Select(L"ChkRate", model.rememberDeviceStream != 0);
  // Language 2 is shown at position 1 and everything else at position 0; SaveTab maps the
  // positions back to 2 and 1.
  FillCombo(L"CbLang", {"STRING_CHN_SIMPLE", "STRING_ENGLISH"}, model.languageType == kSettingsEnglish ? 1 : 0);
}

bool CParamSetContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  CCfgParam& model = CCfgParam::Get();
  // Fields are compared one by one because a raised flag makes Apply rewrite all the options and
  // notify the main window, which an untouched tab should not cause.
  StoreChanged(model, model.defaultStream, ComboIndex(L"PlayStream"));
  StoreChanged(model, model.showCameraNames, IsSelected(L"BtnShowName") ? 1 : 0);
  StoreChanged(model, model.reopenLastVideos, IsSelected(L"CbxVedioTrade") ? 1 : 0);
  StoreChanged(model, model.hardwareDecoding, IsSelected(L"CbxVideoDecode") ? 1 : 0);
  StoreChanged(model, model.softwareRendering, IsSelected(L"CbxVideoRender") ? 1 : 0);
  StoreChanged(model, model.batchStream, ComboIndex(L"CbRate"));
  StoreChanged(model, model.rememberDeviceStream, IsSelected(L"ChkRate") ? 1 : 0);
  const bool english = ComboIndex(L"CbLang") == 1;
  // A stored type other than 1 and 2 shows as Chinese and is saved as 1.
  const bool unchanged = (model.languageType == kSettingsEnglish && english) ||
                         (model.languageType == kSettingsChinese && !english);
  if (!unchanged) {
    // Going from 2 to Chinese, for example, stores 1 here; Apply then loads the texts if the
    // configuration module reports a change.
    model.languageType = english ? kSettingsEnglish : kSettingsChinese;
    model.changed = 1;
  }
  return model.Apply();
}
