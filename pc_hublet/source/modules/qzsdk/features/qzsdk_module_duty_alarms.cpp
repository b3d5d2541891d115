// Store-duty alarms ("alarm nights"): pages of alarm infos cached by
// handling status, their selection and handling, the untreated alarms asked
// for again 30 s after each answer, and the list of alarm cameras the
// client plays one by one. The sounds they ring run on the worker
// (qzsdk_module_sounds.cpp).
#include <apigate/sdk_result.h>
#include <apigate/store_keep_api.h>
#include <corekit/common_func.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <string>
#include <vector>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/hublet_device.h"
#include "hublet/player_system_settings.h"
#include "hublet/wm_hub_ids.h"
#include "modules/login/store_registry.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "sound_settings.h"

namespace {

constexpr UINT kAlarmRefreshMs = 30000;
constexpr int32_t kAlarmPlayLeadSeconds = 30;
constexpr int kAlarmRecordSource = 3;
constexpr int kAuthorityKinds = 5;
constexpr int kAlarmSoundCommand = 1;

// Without a main manager the message is dropped, so callers need no check of their own.
void TellAlarmClient(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CHubletManager* manager = GetMainManager()) manager->OnMessage(static_cast<int>(message), wParam, lParam);
}

const char* DutyAlarmText(const char* text) { return text ? text : ""; }

// Null when the module set, the login module or its configuration is absent; callers must test it.
UserConfig* AlarmUserConfig() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules ? modules->GetLogin() : nullptr;
  return login ? login->GetUserConfig() : nullptr;
}

}  // namespace

// One alarm query is answered in three steps: OnGetAlarmInfoRsp empties the cached status and
// re-arms the timer, OnGetAlarmInfoItem adds each alarm, and OnGetAlarmInfoEnd compares the
// digests. The item step needs the digest of the previous answer, so only the end step may replace
// it.
void CQzSdk::RegisterDutyAlarmEvents() {
  RegisterEvent(SDKMSG_SEND_ALARM_INFO, &CQzSdk::OnGetAlarmInfoRsp);
  RegisterEvent(SDKMSG_SEND_ALARM_INFO2, &CQzSdk::OnGetAlarmInfoItem);
  RegisterEvent(SDKMSG_SEND_ALARM_INFO3, &CQzSdk::OnGetAlarmInfoEnd);
  RegisterEvent(SDKMSG_MODIFY_ALARM_INFO, &CQzSdk::OnGetAlarmTreatedRsp);
  RegisterEvent(TIMER_ALARM_NIGHT, &CQzSdk::OnAlarmNightTimer);
}

void CQzSdk::SetSystemSettings(const CIniSettings& settings) { systemSettings_ = settings; }

// Does nothing while there is no main manager, module set or player module; the player then loads
// the settings itself on first use in SystemSwitches.
void SetPlayerSystemSettings(const CIniSettings& settings) {
  CModuleSet* modules = ExistingMainManager() ? CModuleSet::Existing() : nullptr;
  if (auto* player = modules ? static_cast<CQzSdk*>(modules->GetQzSdk()) : nullptr) player->SetSystemSettings(settings);
}

// Loads the settings on first use and keeps them. Settings given earlier through SetSystemSettings
// are used as they are, without loading, and later ones replace the kept copy.
CIniSettings CQzSdk::SystemSwitches() {
  if (!systemSettings_) {
    CIniSettings loaded;
    loaded.LoadLogSettings();
    systemSettings_ = loaded;
  }
  return *systemSettings_;
}

// Kinds count from 1: kind 1 reads authority[0] and kind 5 reads authority[4]. A kind outside 1 to
// 5 reads as 0, the same as a switch that is off.
int CQzSdk::GetAuthoritySwitch(int kind) {
  if (kind < 1 || kind > kAuthorityKinds) return 0;
  return SystemSwitches().authority[kind - 1];
}

int CQzSdk::SendQueryAlarmNights(int alarmType, int status, const char* storeName, const char* alarmTime,
                                 const char* treatedTime, int page, int limit) {
  // With switch 1 off nothing is sent, and the query remembered for the timer stays as it was.
  if (GetAuthoritySwitch(1) == 0) return 0;
  const std::string store = DutyAlarmText(storeName), created = DutyAlarmText(alarmTime), treated = DutyAlarmText(treatedTime);
  QZSDK_LOG(Info, "[SendQueryAlarmNights] alarmType=%d storeName=%s alarmTime=%s treatedTime=%s Page=%d  Limit=%d",
            alarmType, store.c_str(), created.c_str(), treated.c_str(), page, limit);
  SdkAlarmInfoParam query{};
  query.nType = alarmType;
  query.nPage = page;
  query.nLimit = limit;
  // The caller's status counts only when all three filters are empty. A search by store or time
  // always asks for status 1: status 0 with a store name is sent as status 1.
  query.nStatus = store.empty() && created.empty() && treated.empty() ? status : 1;
  vexbase::CopyToField(store, query.achStore, sizeof(query.achStore));
  vexbase::CopyToField(created, query.achCreateTime, sizeof(query.achCreateTime));
  vexbase::CopyToField(treated, query.achDoTime, sizeof(query.achDoTime));
  // Only type, page and limit are remembered for OnAlarmNightTimer; the status and the filter
  // texts are not repeated.
  lastAlarmQuery_ = AlarmQuery{alarmType, page, limit};
  return Sdk_Send_AlarmInfo(&query);
}

void CQzSdk::StartAlarmTimer() {
  QZSDK_LOG(Info, "[StartAlarmTimer] system request flush alarm nights msg, timer=%d(ms)",
            static_cast<int>(kAlarmRefreshMs));
  // Setting a timer with the same window and id replaces the running one, so several answers in a
  // row leave one timer, counting 30 s from the last. Without a driver window no timer is set.
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) SetTimer(driver, TIMER_ALARM_NIGHT, kAlarmRefreshMs, nullptr);
}

void CQzSdk::StopAlarmTimer() {
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) KillTimer(driver, TIMER_ALARM_NIGHT);
}

// The answer's alarms replace the cached ones of the queried status.
int CQzSdk::OnGetAlarmInfoRsp(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  if (!result) return 0;
  if (result->nCode != 0) {
    TellAlarmClient(WM_HUB_ALARM_NIGHT_INFO_RSP, reinterpret_cast<WPARAM>(result), reinterpret_cast<LPARAM>(extra));
    QZSDK_LOG(Error, "[OnGetAlarmInfoRsp] code=%d, cause=%s", result->nCode,
              vexbase::FieldText(result->achReserved).c_str());
  }
  registry_->Alarms().RemoveAlarmsOfStatus(result->nExtra);
  // Re-armed after a refused answer as well, otherwise one failure would end the regular refresh.
  StartAlarmTimer();
  return 0;
}

// Caches one alarm of the answer and may queue its video for playing. It compares the digest the
// alarm carries with the one stored for its status, which is still that of the previous answer.
int CQzSdk::OnGetAlarmInfoItem(void*, void* extra) {
  const auto* alarm = static_cast<const SdkAlarmInfoItem*>(extra);
  if (!alarm) return 0;
  AlarmStore& alarms = registry_->Alarms();
  alarms.AddAlarm(*alarm);
  const std::string stored = alarms.GetAlarmText(alarm->nStatus);
  const std::string fresh = vexbase::FieldText(alarm->achDataMd5);
  const UserConfig* config = AlarmUserConfig();
  const AlarmSoundEntry* entry = config ? qzsdk::FirstAlarmEntry(*config, alarm->nType) : nullptr;
  // Queued only if the first sound entry for this alarm type has openVideoWay 0, the alarm has
  // status 0 and the digest changed. On the first answer the stored digest is empty, so alarms
  // that were already there are not queued. With "a1" stored, an alarm carrying "b2" is queued and
  // one carrying "a1" is not.
  if (entry && entry->openVideoWay == 0 && alarm->nStatus == 0 && !stored.empty() && stored != fresh)
    AddAlarmPlayList(*alarm);
  return 0;
}

// The first answer for a status only records its digest; a later answer
// with another digest rings and tells the client of new alarm videos.
int CQzSdk::OnGetAlarmInfoEnd(void* data, void*) {
  const auto* result = static_cast<const SdkResult*>(data);
  std::string fresh;
  // For a missing or refused result the digest stays empty and the status -1, so the comparison
  // below cannot ring; the client is still told that the answer ended.
  int32_t status = -1;
  if (result && result->nCode == 0) {
    fresh = vexbase::FieldText(result->achReserved);
    status = result->nExtra;
  }
  AlarmStore& alarms = registry_->Alarms();
  const std::string stored = alarms.GetAlarmText(status);
  if (!stored.empty() && !fresh.empty() && stored != fresh) {
    // The play list was filled by OnGetAlarmInfoItem, so a changed digest alone, with no video
    // queued, rings without this message.
    if (alarms.AlarmPlayCount() > 0) TellAlarmClient(WM_HUB_ALARM_NIGHT_DATA_FIN, 0, 0);
    // Taken before the command is posted, because the worker may start on it at once.
    TakeSoundSettings();
    PostWorkerCommand(kAlarmSoundCommand);
  }
  // The digest is replaced only after the comparison; done earlier, the new one would be compared
  // with itself and nothing would ever ring.
  alarms.RemoveAlarmText(fresh.c_str(), status);
  alarms.AppendAlarmText(status, fresh);
  TellAlarmClient(WM_HUB_ALARM_NIGHT_DATA_RSP, 0, 0);
  return 0;
}

// A query that could not even be posted gets no answer to re-arm the
// timer, so the timer is set again here.
int CQzSdk::OnAlarmNightTimer(void*, void*) {
  // A window timer repeats until it is killed. Stopping it here leaves one query per answer, since
  // OnGetAlarmInfoRsp sets it again; otherwise a slow answer would let further queries go out.
  StopAlarmTimer();
  QZSDK_LOG(Info, "[SendQueryAlarmNights] alarmType=%d page=%d limitCount=%d", lastAlarmQuery_.type,
            lastAlarmQuery_.page, lastAlarmQuery_.limit);
  // The status stays 0 and the filters empty, so the refresh asks for status 0 even when the last
  // query was a search that asked for status 1.
  SdkAlarmInfoParam query{};
  query.nType = lastAlarmQuery_.type;
  query.nPage = lastAlarmQuery_.page;
  query.nLimit = lastAlarmQuery_.limit;
  if (Sdk_Send_AlarmInfo(&query) != 0) StartAlarmTimer();
  return 0;
}

// A non-zero `alarmId` changes that alarm alone and ignores the selection; 0 stands for all
// selected alarms. With nothing selected no request is sent and 0 is returned.
int CQzSdk::SendStatusAlarmNights(int alarmStatus, int alarmId) {
  const std::string ids = alarmId != 0 ? std::to_string(alarmId) : registry_->Alarms().SelectedAlarmIds();
  QZSDK_LOG(Info, "[SendStatusAlarmNights] alarmStatus=%d alarmList=%s", alarmStatus, ids.c_str());
  if (ids.empty()) {
    QZSDK_LOG(Error, "[SendStatusAlarmNights] modify status alarm error; alarmList=%s alarmStatus=%d", ids.c_str(),
              alarmStatus);
    return 0;
  }
  return Sdk_Modify_AlarmInfo(ids.c_str(), alarmStatus);
}

// The listed alarms are marked treated here whatever the service answered,
// so the alarm sound stops for alarms the user has handled; a refusal is
// logged and told with its code, and the next query every 30 s brings back
// what the service still holds untreated.
int CQzSdk::OnGetAlarmTreatedRsp(void* data, void* extra) {
  const auto* result = static_cast<const SdkResult*>(data);
  if (!result) return 0;
  if (result->nCode != 0) {
    QZSDK_LOG(Error, "[OnGetAlarmTreatedRsp] code=%d, cause=%s", result->nCode,
              vexbase::FieldText(result->achReserved).c_str());
  }
  std::vector<std::string> pieces;
  // The handled ids come back as text in achReserved: "12,15" marks alarms 12 and 15. Empty pieces
  // are skipped, as atoi would turn them into id 0.
  CommonFunc::GetInstance()->SplitString(vexbase::FieldText(result->achReserved), pieces, ",");
  for (const std::string& piece : pieces) {
    if (!piece.empty()) registry_->Alarms().MarkAlarmTreated(std::atoi(piece.c_str()));
  }
  // Told after the marking, so a client that reads the alarms on this message finds them already
  // treated.
  TellAlarmClient(WM_HUB_ALARM_NIGHT_TREATED_RSP, reinterpret_cast<WPARAM>(result), reinterpret_cast<LPARAM>(extra));
  return 0;
}

int CQzSdk::SetSelectAlarmNights(int alarmId, int selectState) {
  QZSDK_LOG(Info, "[SetSelectAlarmNights] set alarm select; alarmID=%d selectstate=%d", alarmId, selectState);
  if (registry_->Alarms().SetAlarmSelected(alarmId, selectState)) return 1;
  QZSDK_LOG(Error, "[SetSelectAlarmNights] set alarm select error; alarmID=%d selectstate=%d", alarmId, selectState);
  return 0;
}

// Appends to `out` and keeps what it already holds, so a caller that wants only this status passes
// an empty vector. The result is 1 even when nothing was found or `out` is null.
int CQzSdk::GetAlartData(std::vector<SdkAlarmInfoItem>* out, int status) {
  QZSDK_LOG(Info, "[GetAlartData] alarmStatus=%d", status);
  if (!out) return 1;
  const std::vector<SdkAlarmInfoItem> found = registry_->Alarms().AlarmsOfStatus(status);
  out->insert(out->end(), found.begin(), found.end());
  return 1;
}

// The count is the nNum of the last cached alarm, not the number of cached ones: if 20 alarms are
// cached and the last has nNum 57, the result is 57. It is 0 when the status has no alarms.
int CQzSdk::GetAlartDataCount(int status) {
  const std::vector<SdkAlarmInfoItem> found = registry_->Alarms().AlarmsOfStatus(status);
  const int count = found.empty() ? 0 : found.back().nNum;
  QZSDK_LOG(Info, "[GetAlartDataCount] alarmStatus=%d count=%d", status, count);
  return count;
}

int CQzSdk::GetAlarmPlayCount() { return registry_->Alarms().AlarmPlayCount(); }

int CQzSdk::ClearAlarmPlayList() {
  registry_->Alarms().EmptyAlarmPlayList();
  return 1;
}

// The store registry is asked with (store, device, channel), the order it
// documents.
void CQzSdk::AddAlarmPlayList(const SdkAlarmInfoItem& alarm) {
  AlarmPlayItem item;
  item.storeId = alarm.nStoreId;
  item.deviceAutoId = alarm.nDeviceAutoId;
  item.channelId = alarm.nChannelId;
  // Playback begins 30 s before the alarm's last update, so the recording shows what led up to it:
  // an update at second 1000 gives a play time of 970.
  item.playTime = static_cast<int32_t>(
      CommonFunc::GetInstance()->StringToDataTime(vexbase::FieldText(alarm.achLastUpdateTime).c_str()) -
      kAlarmPlayLeadSeconds);
  const SdkChannelInfo* channel =
      CStoreRegistry::GetInstance()->FindChannel(alarm.nStoreId, alarm.nDeviceAutoId, alarm.nChannelId);
  // An alarm whose channel the store registry does not know is logged and left out, since
  // StartAlartPlayer finds its device by the serial taken from that channel.
  if (!channel) {
    QZSDK_LOG(Error, "[AddAlarmPlayList] item is empty; storeID=%d deviceID=%d channelID=%d playTime=%d ",
              item.storeId, item.deviceAutoId, item.channelId, item.playTime);
    return;
  }
  item.deviceSerial = vexbase::FieldText(channel->achSerial);
  QZSDK_LOG(Info, "[AddAlarmPlayList] storeID=%d deviceID=%d channelID=%d playTime=%d  deviceSN=%s", item.storeId,
            item.deviceAutoId, item.channelId, item.playTime, item.deviceSerial.c_str());
  registry_->Alarms().AddAlarmPlayItem(item);
}

// With an id, that one alarm is queued and `status` is ignored; without one, the selected alarms
// of `status` are queued. The result is 1 in both cases, even if the id is unknown or its channel
// was not found, so it does not tell whether anything was queued.
int CQzSdk::AddAlartPlayerData(int status, const char* alarmId) {
  const std::string id = DutyAlarmText(alarmId);
  QZSDK_LOG(Info, "[AddAlartPlayerData] alarmID=%s", id.c_str());
  if (!id.empty()) {
    if (const auto alarm = registry_->Alarms().FindAlarm(std::atoi(id.c_str()))) {
      AddAlarmPlayList(*alarm);
    } else {
      QZSDK_LOG(Error, "[AddAlartPlayerData] item is empty; alarmID=%s", id.c_str());
    }
    return 1;
  }
  for (const SdkAlarmInfoItem& alarm : registry_->Alarms().AlarmsOfStatus(status)) {
    if (registry_->Alarms().IsAlarmSelected(alarm.nId)) AddAlarmPlayList(alarm);
  }
  return 1;
}

// Takes one item off the play list per call, so the client calls again for the next camera. Of the
// item, only the serial and the play time decide what is played.
int CQzSdk::StartAlartPlayer(HWND window) {
  QZSDK_LOG(Info, "[StartAlartPlayer] hPlayWnd=%u", WindowKey(window));
  const AlarmPlayItem item = registry_->Alarms().PopAlarmPlayItem();
  CModuleSet* modules = CModuleSet::Existing();
  HubletDevice* devices = modules ? modules->GetDevice() : nullptr;
  SdkChannelInfo channel{};
  // An item without a serial, a missing device module and a serial that module does not know all
  // end alike: the client gets WM_HUB_ALARM_PLAY_START with wParam 0 and the window in lParam, and
  // the call returns 0.
  if (item.deviceSerial.empty() || !devices || !devices->GetDeviceInfoBySn(item.deviceSerial.c_str(), &channel)) {
    TellAlarmClient(WM_HUB_ALARM_PLAY_START, 0, reinterpret_cast<LPARAM>(window));
    return 0;
  }
  return SeekAndPlayInSource(vexbase::FieldText(channel.achSerial), window, item.playTime, kAlarmRecordSource, 0);
}

// Stops what plays in the window and leaves the play list alone; ClearAlarmPlayList empties that.
int CQzSdk::StopAlartPlayer(HWND window) {
  StopPlayerWindow(window, 0);
  return 1;
}
