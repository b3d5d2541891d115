/*
 * Carries settings between the business layer's modules and one process-wide object per group, so
 * that the dialog's tabs edit plain fields. Load copies values in from the configuration or login
 * module; when a module pointer is null, the fields that depend on it keep their earlier values.
 * Apply returns at once unless `changed` is set, then hands the fields back, turning wide text
 * into UTF-8 in fixed buffers. A caller therefore runs Load, edits the fields, raises `changed`
 * and calls Apply, in that order.
 */
#include "shell/settings/settings_models.h"

#include <apigate/message_records.h>
#include <hublet/hublet.h>
#include <string.h>
#include <unistd.h>
#include <vexor/base/text.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/shell/shell.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "base/helpers/text_convert.h"
#include "ui/lang_text.h"

namespace {

// 64 bytes and the terminator, as the login module reads them.
constexpr int kModelPasswordBuffer = 65;
// A folder or file path handed to the configuration module.
constexpr int kModelPathBytes = 260;
constexpr const char* kAutoRunName = "Vexor";
constexpr int kEnglishLanguage = 2;

// The limit counts UTF-8 bytes, not characters: common Chinese characters take three bytes each,
// so at most 86 of them fit in 260 bytes with the terminator.
std::string ModelPathUtf8(const std::wstring& path) {
  char buffer[kModelPathBytes] = {};
  CStringToUtf8(path, buffer, kModelPathBytes);
  return buffer;
}

// The push filter as its 18 words: entry i's on/off word is 2 i + 1; the
// ninth entry (spot inspections) is the record's last eight bytes.
constexpr int kFilterWords = 2 * CMsgRcv::kReceiveFlags;
// Both copies below rely on this: 2 * 9 = 18 words of 4 bytes are 72 bytes. If the record's size
// changes, the build stops instead of a copy running past its end.
static_assert(sizeof(MsgFilterSetting) == kFilterWords * sizeof(int32_t));

// The array is taken by reference so that `sizeof words` is the full 72 bytes; a plain array
// parameter would decay to a pointer and copy only its size.
void FilterToWords(const MsgFilterSetting& filter, int32_t (&words)[kFilterWords]) {
  std::memcpy(words, &filter, sizeof words);
}

// Overwrites the whole record, group ids included, so the words must come from a filter that was
// fetched first.
void WordsToFilter(const int32_t (&words)[kFilterWords], MsgFilterSetting& filter) {
  std::memcpy(&filter, words, sizeof words);
}

// readlink adds no terminator and returns -1 on failure, so the length is passed on explicitly. An
// empty result means the path is unknown.
std::string RunningProgramPath() {
  char buffer[2048] = {};
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

// The static is built once, on the first call, and keeps its fields between openings of the
// dialog. The other Get methods work the same way.
CCfgModifyPwd& CCfgModifyPwd::Get() {
  static CCfgModifyPwd model;
  return model;
}

void CCfgModifyPwd::Load() {
  HubletLogin* login = GetLoginPtr();
  const char* record = login ? login->GetLoginParam() : nullptr;
  if (!record) return;
  SdkLoginParam param{};
  std::memcpy(&param, record, sizeof param);
  // Forces an end to the text, so that the conversion below cannot read past the field.
  param.achPwd[sizeof param.achPwd - 1] = '\0';
  currentPassword = Utf8ToCString(param.achPwd);
  // The copy held the password in clear: it does not outlive this call.
  explicit_bzero(param.achPwd, sizeof param.achPwd);
}

bool CCfgModifyPwd::Apply() {
  if (!changed) return true;
  // Lowered before the request goes out, so a second Apply does not send it again. The returned
  // true says nothing about whether the password was accepted.
  changed = 0;
  char oldText[kModelPasswordBuffer] = {};
  char newText[kModelPasswordBuffer] = {};
  CStringToUtf8(currentPassword, oldText, kModelPasswordBuffer);
  CStringToUtf8(newPassword, newText, kModelPasswordBuffer);
  if (HubletLogin* login = GetLoginPtr()) login->ModifyPwd(oldText, newText);
  // A plain memset on buffers that are about to go out of scope may be optimised away;
  // explicit_bzero may not.
  explicit_bzero(oldText, sizeof oldText);
  explicit_bzero(newText, sizeof newText);
  // clear() only resets the length, so the characters are overwritten first.
  std::fill(newPassword.begin(), newPassword.end(), L'\0');
  newPassword.clear();
  return true;
}

CCfgUpdate& CCfgUpdate::Get() {
  static CCfgUpdate model;
  return model;
}

void CCfgUpdate::Load() {
  if (HubletCfg* config = GetConfigPtr()) updateMode = config->GetUpdateMode();
}

bool CCfgUpdate::Apply() {
  if (!changed) return true;
  changed = 0;
  if (HubletCfg* config = GetConfigPtr()) config->SetUpdateMode(updateMode);
  return true;
}

CAlarmParam& CAlarmParam::Get() {
  static CAlarmParam model;
  return model;
}

void CAlarmParam::Load() {
  // alarmType is an input here: it selects whose settings are read. Anything outside 1 to 3, such
  // as 0, falls back to 1.
  if (alarmType < 1 || alarmType > 3) alarmType = 1;
  if (HubletCfg* config = GetConfigPtr())
    config->GetAlarmSetting(&playContinue, &alarmType, &openVideoWay, &startVolume, &volumeFile);
}

bool CAlarmParam::Apply() {
  if (!changed) return true;
  changed = 0;
  if (HubletCfg* config = GetConfigPtr())
    config->SetAlarmSetting(playContinue, alarmType, openVideoWay, startVolume, volumeFile);
  return true;
}

CCfgFile& CCfgFile::Get() {
  static CCfgFile model;
  return model;
}

void CCfgFile::Load() {
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  snapshotFolder = Utf8ToCString(config->GetSnapshotPath().c_str());
  recordFolder = Utf8ToCString(config->GetRecordSavePath().c_str());
}

bool CCfgFile::Apply() {
  if (!changed) return true;
  changed = 0;
  if (HubletCfg* config = GetConfigPtr()) {
    config->SetRecordSavePath(ModelPathUtf8(recordFolder));
    config->SetSnapshotPath(ModelPathUtf8(snapshotFolder));
  }
  return true;
}

CCfgLogin& CCfgLogin::Get() {
  static CCfgLogin model;
  return model;
}

void CCfgLogin::Load() {
  autorun = IsAutoRunEnabled();
  HubletLogin* login = GetLoginPtr();
  if (const char* record = login ? login->GetLoginParam() : nullptr) {
    // The record is copied whole because Apply saves it whole; the password stays in this copy
    // until WipePassword runs. After a wipe, Load has to refill the record before the next Apply.
    std::memcpy(&loginParam, record, sizeof loginParam);
    loginParam.achUser[sizeof loginParam.achUser - 1] = '\0';
    loginParam.achPwd[sizeof loginParam.achPwd - 1] = '\0';
  }
  if (HubletCfg* config = GetConfigPtr()) quitMode = config->GetQuitMode();
}

bool CCfgLogin::Apply() {
  if (!changed) return true;
  changed = 0;
  // Compared with the live autostart state, so the entry is rewritten only when the choice differs
  // from it.
  if (IsAutoRunEnabled() != autorun) SetAutoRun(*this);
  if (HubletCfg* config = GetConfigPtr()) config->SetQuitMode(quitMode);
  if (HubletLogin* login = GetLoginPtr()) login->SaveUserInfo(loginParam);
  // Must follow SaveUserInfo, which takes the password from this same record.
  WipePassword();
  return true;
}

void CCfgLogin::WipePassword() { explicit_bzero(loginParam.achPwd, sizeof loginParam.achPwd); }

CCfgParam& CCfgParam::Get() {
  static CCfgParam model;
  return model;
}

void CCfgParam::Load() {
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  defaultStream = config->GetDefaultRate();
  languageType = config->GetLanguageType();
  showCameraNames = config->GetVideoNameShow();
  reopenLastVideos = config->GetVideoTrade();
  hardwareDecoding = config->GetVideoDecode();
  softwareRendering = config->GetVideoRender();
  batchStream = config->GetBatchRate();
  rememberDeviceStream = config->GetRememberDevice();
}

bool CCfgParam::Apply() {
  if (!changed) return true;
  if (HubletCfg* config = GetConfigPtr()) {
    config->SetDefaultRate(defaultStream);
    config->SetVideoNameShow(showCameraNames);
    config->SetVideoTrade(reopenLastVideos);
    config->SetVideoDecode(hardwareDecoding, 0);
    config->SetVideoRender(softwareRendering);
    config->SetBatchRate(batchStream);
    config->SetRememberDevice(rememberDeviceStream);
    // The module answers 0 when the stored language changed, 1 when it was
    // already in force. Loading the new language tells every window.
    if (config->SetLanguageType(languageType) == 0) {
      // No separator is added, so the instance path has to end in a slash for this to name a
      // subfolder.
      const std::string folder = vexbase::WideToUtf8(DirectUICore::CPaintManagerUI::GetInstancePath()) + "i18n";
      LoadClientLanguage(folder, languageType == kEnglishLanguage);
    }
  }
  AppContext* context = GetAppContext();
  // Posted, not sent: Apply does not wait for the main window, which handles the message after the
  // values above are stored.
  if (context && context->hMainWnd) ::PostMessageW(context->hMainWnd, WM_UI_FILE_SETTINGS_CHANGED, 0, 0);
  changed = 0;
  return true;
}

CMsgRcv& CMsgRcv::Get() {
  static CMsgRcv model;
  return model;
}

void CMsgRcv::Load() {
  HubletCfg* config = GetConfigPtr();
  if (!config) return;
  MsgFilterSetting filter{};
  config->GetMsgFilter(&filter);
  int32_t words[kFilterWords];
  FilterToWords(filter, words);
  // Even words hold group ids and odd words the switches: flag 0 comes from word 1, flag 8 from
  // word 17.
  for (int i = 0; i < kReceiveFlags; ++i) receive[i] = words[2 * i + 1];
  // Message types count from 1, so sound[0] belongs to type 1 and sound[3] to type 4.
  for (int i = 0; i < kSoundFlags; ++i) config->GetMsgAudio(i + 1, &sound[i]);
}

bool CMsgRcv::Apply() {
  if (!changed) return true;
  changed = 0;
  HubletCfg* config = GetConfigPtr();
  if (!config) return true;
  MsgFilterSetting filter{};
  // The model keeps no group ids, so the current filter is fetched again and only its switches are
  // replaced.
  config->GetMsgFilter(&filter);
  int32_t words[kFilterWords];
  FilterToWords(filter, words);
  // An entry the service did not list (group id 0) names no group: it is
  // sent as pushed, so the change never asks to filter out a group "0",
  // which the service refuses together with the whole change.
  for (int i = 0; i < kReceiveFlags; ++i) words[2 * i + 1] = words[2 * i] != 0 ? receive[i] : 1;
  WordsToFilter(words, filter);
  if (HubletMain* main = GetMainPtr()) main->SetFilterMsg(&filter);
  for (int i = 0; i < kSoundFlags; ++i) config->SetMsgAudio(i + 1, sound[i]);
  return true;
}

bool IsAutoRunEnabled() { return vexshell::IsStartAtLogin(kAutoRunName); }

void SetAutoRun(const CCfgLogin& model) {
  const std::string program = RunningProgramPath();
  // Enabling needs a program path to register; disabling goes ahead without one.
  if (model.autorun && program.empty()) return;
  vexshell::SetStartAtLogin(kAutoRunName, {program}, model.autorun);
}
