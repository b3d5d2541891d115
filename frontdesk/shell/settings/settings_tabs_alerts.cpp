/*
 * Lets the user choose which messages arrive and sound, and edit the sound settings of one alarm
 * type at a time. Both tabs load their model in InitTab, and SaveTab copies the controls back
 * before calling Apply. In the message tab, four sound boxes depend on their receive boxes, both
 * when the tab opens and on each click. In the alarm tab, choosing another type reloads the model
 * and refills the controls.
 */
#include "shell/settings/settings_tabs_alerts.h"

#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/directui/control.h>
#include <vexor/shell/shell.h>

#include <sys/stat.h>

#include "shell/settings/settings_models.h"
#include "ui/lang_text.h"
#include "ui/pickers/pickers.h"
#include "base/helpers/text_convert.h"

namespace {

// By flag order of the model.
constexpr const wchar_t* kReceiveBoxes[CMsgRcv::kReceiveFlags] = {
    L"BtnRcvEvent", L"BtnRcvAlarm",     L"BtnRcvSys",        L"BtnRcvHumanAlarm",    L"BtnRcvExam",
    L"BtnRcvBlack", L"BtnRcvFaceShop", L"BtnRcvDetachment", L"BtnRcvSpotInspection"};
// In the order of the model's sound flags, which Apply stores as message types 1 to 4; reordering
// the names would store flags under the wrong type.
constexpr const wchar_t* kSoundBoxes[CMsgRcv::kSoundFlags] = {L"BtnAudioHumanAlarm", L"BtnAudioBlack",
                                                              L"BtnAudioFaceShop", L"BtnAudioDetachment"};
// The receive flag each sound box belongs to.
constexpr int kSoundReceiveIndex[CMsgRcv::kSoundFlags] = {3, 5, 6, 7};

// Ties a layout row to the right the logged-in user needs to see it.
struct MessageRowRight {
  const wchar_t* row;
  int right;  // 0: always hidden
};
// System messages have no entry here, so InitTab leaves that row's visibility alone.
constexpr MessageRowRight kMessageRows[] = {
    {L"VtMsgEvent", 30},  {L"VtMsgAlarm", 0},  {L"VtMsgHuman", 123},  {L"VtMsgExam", 90},
    {L"VtMsgBlack", 125}, {L"VtMsgFaceshop", 128}, {L"VtMsgDetach", 129}, {L"VtMsgSpotInspection", 0}};

constexpr int kAlarmPathBytes = 260;

// Tests existence only: a folder passes as well as a file.
bool AlarmPathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CMsgRcvContainer, CBaseContainer)
UI_ON_NOTIFY(L"click", L"BtnRcvHumanAlarm", OnReceiveClick)
UI_ON_NOTIFY(L"click", L"BtnRcvBlack", OnReceiveClick)
UI_ON_NOTIFY(L"click", L"BtnRcvFaceShop", OnReceiveClick)
UI_ON_NOTIFY(L"click", L"BtnRcvDetachment", OnReceiveClick)
UI_END_EVENT_TABLE()

void CMsgRcvContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CMsgRcv& model = CMsgRcv::Get();
  model.Load();
  HubletLogin* login = GetLoginPtr();
  for (const MessageRowRight& row : kMessageRows) {
    // The tests run left to right: a 0 hides the row without asking for a right, and a missing
    // login module hides every listed row.
    const bool shown = row.right != 0 && login && login->HasRight(row.right) != 0;
    if (auto* control = Find(row.row)) control->SetVisible(shown);
  }
  // The receive boxes must be set before the sound boxes, because ApplySoundRule reads them from
  // the screen. Boxes in hidden rows are set too, so SaveTab reads their stored values back
  // unchanged.
  for (int i = 0; i < CMsgRcv::kReceiveFlags; ++i) Select(kReceiveBoxes[i], model.receive[i] != 0);
  for (int i = 0; i < CMsgRcv::kSoundFlags; ++i) ApplySoundRule(i, model.sound[i] != 0);
}

void CMsgRcvContainer::ApplySoundRule(int index, bool flag) {
  DirectUICore::CControlUI* box = Find(kSoundBoxes[index]);
  if (!box) return;
  // For example, sound box 1 (BtnAudioBlack) maps to receive flag 5, which is BtnRcvBlack.
  const bool receiving = IsSelected(kReceiveBoxes[kSoundReceiveIndex[index]]);
  Select(kSoundBoxes[index], receiving && flag);
  box->SetEnabled(receiving);
}

void CMsgRcvContainer::OnReceiveClick(DirectUICore::TNotifyUI& msg) {
  for (int i = 0; i < CMsgRcv::kSoundFlags; ++i) {
    // Passes the sound box's present state as its flag. Once a switched-off receive box has
    // unselected the sound, switching it on again enables the sound box but does not select it.
    if (msg.sender == Find(kReceiveBoxes[kSoundReceiveIndex[i]])) ApplySoundRule(i, IsSelected(kSoundBoxes[i]));
  }
}

bool CMsgRcvContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  CMsgRcv& model = CMsgRcv::Get();
  for (int i = 0; i < CMsgRcv::kReceiveFlags; ++i) {
    const int32_t value = IsSelected(kReceiveBoxes[i]) ? 1 : 0;
    // Only a difference raises the flag, so saving an untouched tab makes Apply return without
    // sending the filter.
    if (model.receive[i] == value) continue;
    model.receive[i] = value;
    model.changed = 1;
  }
  for (int i = 0; i < CMsgRcv::kSoundFlags; ++i) {
    // A sound box disabled by the rule is unselected, so its stored flag becomes 0 on saving.
    const int32_t value = IsSelected(kSoundBoxes[i]) ? 1 : 0;
    if (model.sound[i] == value) continue;
    model.sound[i] = value;
    model.changed = 1;
  }
  return model.Apply();
}

UI_BEGIN_EVENT_TABLE(CAlarmSetContainer, CBaseContainer)
UI_ON_NOTIFY(L"click", L"BtnAlarmOpenDir", OnOpenDir)
UI_ON_NOTIFY(L"itemselect", L"CombAlarmType", OnAlarmType)
UI_END_EVENT_TABLE()

void CAlarmSetContainer::InitTab(DirectUICore::CPaintManagerUI* paintManager, HWND owner) {
  Attach(paintManager, owner);
  CAlarmParam::Get().Load();
  FillControls();
}

void CAlarmSetContainer::FillControls() {
  const CAlarmParam& model = CAlarmParam::Get();
  // List positions count from 0 and types from 1: type 2 is shown at position 1, and reading it
  // back adds the 1 again.
  FillCombo(L"CombAlarmType", {"STRING_MOTION_ALARM_ARP", "STRING_DEV_ALARM_ARP", "STRING_KEEP_ALARM_ARP"},
            model.alarmType - 1);
  FillCombo(L"CombOpenVideo", {"STRING_AUTO_ARP", "STRING_MANUAL_ARP"}, model.openVideoWay);
  FillCombo(L"CombStartVolume", {"STRING_SOME_ARP", "STRING_NONE_ARP"}, model.startVolume);
  Select(L"CheckAlarmSelect", model.playContinue == 1);
  if (auto* edit = Find(L"EditAlarmFile")) edit->SetText(Utf8ToCString(model.volumeFile.c_str()));
}

void CAlarmSetContainer::OnAlarmType(DirectUICore::TNotifyUI&) {
  CAlarmParam& model = CAlarmParam::Get();
  const int type = ComboIndex(L"CombAlarmType") + 1;
  // Picking the type already shown must not reload, or unsaved edits would be lost.
  if (type == model.alarmType) return;
  model.alarmType = type;
  // The new type has to be in the model before this call, since Load reads the settings of
  // whichever type it finds there.
  model.Load();
  FillControls();
}

void CAlarmSetContainer::OnOpenDir(DirectUICore::TNotifyUI&) {
  DirectUICore::CControlUI* edit = Find(L"EditAlarmFile");
  if (!edit || !PickersReady()) return;
  const std::vector<std::string> chosen = vexshell::OpenFilesDialog(
      vexbase::WideToUtf8(LangText("STRING_SEL_SCREEN_PATH")), vexbase::WideToUtf8(edit->GetText()), {}, false);
  // An empty choice or a path that cannot be found leaves the edit as it was. The model takes the
  // path only in SaveTab.
  if (!chosen.empty() && AlarmPathExists(chosen.front())) edit->SetText(vexbase::Utf8ToWide(chosen.front()));
}

bool CAlarmSetContainer::SaveTab(DirectUICore::TNotifyUI&, int) {
  CAlarmParam& model = CAlarmParam::Get();
  model.alarmType = ComboIndex(L"CombAlarmType") + 1;
  model.openVideoWay = ComboIndex(L"CombOpenVideo");
  model.startVolume = ComboIndex(L"CombStartVolume");
  model.playContinue = IsSelected(L"CheckAlarmSelect") ? 1 : 0;
  // If the edit is missing, the path from the last Load is written back.
  if (auto* edit = Find(L"EditAlarmFile")) {
    char path[kAlarmPathBytes] = {};
    CStringToUtf8(edit->GetText(), path, kAlarmPathBytes);
    model.volumeFile = path;
  }
  model.changed = 1;
  return model.Apply();
}
