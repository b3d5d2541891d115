// The GB28181 transport page (TCP or UDP for live video and playback) and
// the SD card page: recording on or off, its mode and its week plan, saved
// with the card's other values sent back as they were read, and a prompt
// when the page is left with changes.
#include <hublet/hublet.h>
#include <hublet/hublet_qzsdk.h>

#include "devconfig/device_config_dlg.h"
#include "devconfig/week_period_ui.h"
#include "ui/lang_text.h"
#include "ui/message_box_dlg.h"

namespace {

constexpr int kSdCardPage = 11;
constexpr int kTransportLive = 1;
constexpr int kTransportPlayback = 2;
constexpr int32_t kRecordSwitchOff = 1;
constexpr const wchar_t* kTransportButtons[] = {L"BtnLiveTcp", L"BtnLiveUdp", L"BtnPlaybackTcp", L"BtnPlaybackUdp"};

}  // namespace

// The next play of the channel uses the new transport: its window stops.
void CDeviceConfigDlg::OnTransportClick(DirectUICore::TNotifyUI& msg) {
  if (filling_ || !msg.sender) return;
  const std::wstring name = msg.sender->GetName();
  const bool live = name == L"BtnLiveTcp" || name == L"BtnLiveUdp";
  SdkDeviceSettingParam record = SettingRecord(live ? emSettingGBLiveProtocol : emSettingGBPlaybackProtocol);
  record.gbProtocol.nStreamKind = live ? kTransportLive : kTransportPlayback;
  record.gbProtocol.nProtocol = name == L"BtnLiveTcp" || name == L"BtnPlaybackTcp" ? 1 : 0;
  SubmitSettingWrite(record);
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    player->StopPlayerWindowById(request_.dwStoreId, request_.dwDeviceAutoId, request_.dwChannelId);
  }
  for (const wchar_t* button : kTransportButtons) SetEnabled(button, false);
}

// --- SD card

// The week editor starts again from the loaded plan.
void CDeviceConfigDlg::ShowLoadedSdPlan() {
  if (weekPeriod_) {
    const SdkDeviceSettingParam* plan = ValueOf(emSettingStoragePlan);
    const WeekPlan week = plan ? WeekPlanOf(plan->storage.week) : WeekPlan{};
    weekPeriod_->SetPlan(&week);
  }
  SetShown(L"VtSDCardTime", true);
}

void CDeviceConfigDlg::OnSdRecordSwitch(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  if (IsSelectedOption(L"BtnSDCardRecord")) {
    SetShown(L"HtSDCardMode", false);
    SetShown(L"VtSDCardTime", false);
    return;
  }
  SetShown(L"HtSDCardMode", true);
  const SdkDeviceSettingParam* recordMode = ValueOf(emSettingRecordMode);
  const int32_t mode = recordMode && recordMode->storage.mode != 0 ? recordMode->storage.mode : kRecordModeNormal;
  SetSelected(L"BtnSDCardNormal", mode == kRecordModeNormal);
  SetSelected(L"BtnSDCardDetect", mode == kRecordModeMotion);
  SetSelected(L"BtnSDCardPlan", mode == kRecordModePlan);
  if (mode == kRecordModePlan) return ShowLoadedSdPlan();
  SetShown(L"VtSDCardTime", false);
}

void CDeviceConfigDlg::OnSdModeClick(DirectUICore::TNotifyUI& msg) {
  if (filling_ || !msg.sender) return;
  if (msg.sender->GetName() == L"BtnSDCardPlan") return ShowLoadedSdPlan();
  SetShown(L"VtSDCardTime", false);
}

// The card's values as read (state, volumes, unit, sub-channel, the
// supported modes, the all-day flag) at their places, then what the page
// shows: the record status, the mode while recording, the plan in plan
// mode.
bool CDeviceConfigDlg::BuildSdCardRequest(SdkDeviceSettingParam* request) const {
  const DirectUICore::CControlUI* tip = FindControl(L"TipPage");
  const SdkDeviceSettingParam* card = ValueOf(emSettingSDCardInfo);
  if (!request || !card || (tip && tip->IsVisible())) return false;
  *request = SettingRecord(emSettingSDCardInfo);
  request->byReserved = card->byReserved;
  request->bSetFmixRule = card->bSetFmixRule;
  request->wAlgType = card->wAlgType;
  SdkSettingStorageLayout& out = request->storage;
  out = card->storage;
  const SdkDeviceSettingParam* recordMode = ValueOf(emSettingRecordMode);
  const SdkDeviceSettingParam* plan = ValueOf(emSettingStoragePlan);
  if (recordMode) {
    out.sub_channel = recordMode->storage.sub_channel;
    out.mode = recordMode->storage.mode;
    for (int i = 0; i < 3; ++i) out.support[i] = recordMode->storage.support[i];
  }
  if (plan) out.bAllDayMode = plan->storage.bAllDayMode;
  const int32_t loadedMode = out.mode;
  out.mode = 0;
  for (auto& day : out.week) {
    for (SdkPlanPeriod& period : day) period = SdkPlanPeriod{};
  }
  const bool off = IsSelectedOption(L"BtnSDCardRecord");
  out.record_status = off ? kRecordSwitchOff : kRecordStatusRecording;
  bool changed = out.record_status != card->storage.record_status;
  if (off) return changed;
  out.mode = IsSelectedOption(L"BtnSDCardNormal")   ? kRecordModeNormal
             : IsSelectedOption(L"BtnSDCardDetect") ? kRecordModeMotion
             : IsSelectedOption(L"BtnSDCardPlan")   ? kRecordModePlan
                                                    : 0;
  changed = changed || out.mode != loadedMode;
  if (out.mode == kRecordModePlan && weekPeriod_) {
    WeekPlan week{};
    changed = weekPeriod_->GetPlan(&week) || changed;
    for (int day = 0; day < kPlanDays; ++day) {
      for (int period = 0; period < kPlanPeriods; ++period) out.week[day][period] = week.days[day][period];
    }
  }
  return changed;
}

void CDeviceConfigDlg::OnSdCardSave(DirectUICore::TNotifyUI&) {
  if (filling_) return;
  SdkDeviceSettingParam request{};
  BuildSdCardRequest(&request);
  if (request.emType != emSettingSDCardInfo) return;
  SubmitSettingWrite(request);
  EnableSdCard(false);
}

// Never stops the page switch or the close: OK saves, anything else drops
// the changes.
void CDeviceConfigDlg::PromptUnsavedSdCard() {
  if (currentPage_ != kSdCardPage) return;
  SdkDeviceSettingParam request{};
  if (!BuildSdCardRequest(&request)) return;
  CMessageBoxDlg box(L"MSG_NOTIFY_DLG.xml", false);
  box.SetMsgInfo(MsgBoxParam{LangText("STRING_SD_CARD_UNSAVED_TIP"), LangText("STRING_TIP"), GetHWND(), 1});
  if (!box.Create(GetHWND(), LangText("STRING_TIP").c_str(), WS_POPUP, 0)) return;
  box.CenterWindow();
  if (box.ShowModal() == 1) SubmitSettingWrite(request);
}
