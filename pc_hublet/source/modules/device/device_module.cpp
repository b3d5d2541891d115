/*
 * Serves the client's device requests and turns the SDK's answers into client messages. Requests
 * go out through the Sdk_ calls and their answers return through the handlers registered in the
 * constructor, which update the store registry or hand work to the loading worker and then notify
 * the main manager. Registry channels are shared with the worker, so code here mostly reads and
 * changes them under m_deviceLock. Channel loading starts in RefreshDeviceStatus, advances as
 * answers push jobs to the worker, and ends in FinishChannelLoading, which requests the data that
 * builds on the channels.
 */
#include "modules/device/device_module.h"

#include <apigate/account_records.h>
#include <apigate/apigate.h>
#include <apigate/result_ids.h>
#include <apigate/sdk_result.h>
#include <apigate/widget_api.h>
#include <vexor/base/text.h>

#include <algorithm>
#include <cstring>

#include "hub/hublet_manager.h"
#include "hub/module_set.h"
#include "modules/device/device_setting_kinds.h"
#include "hublet/hublet_qzsdk.h"
#include "hublet/wm_hub_ids.h"
#include "modules/device/dev_rate_setting.h"
#include "modules/device/device_log.h"
#include "modules/device/device_requests.h"
#include "modules/device/device_result_ids.h"
#include "modules/login/store_registry.h"

namespace {

constexpr int kDefaultPtzSpeed = 3;
constexpr int kFastRate = 1000;
constexpr int kSlowRate = 700;
constexpr int32_t kTourControlId = 1000079;
constexpr int kFirstAlarmPageLimit = 20;

// A null answer stays null, so handlers must test the result before reading it.
const SdkResult* AsResult(void* data) { return static_cast<const SdkResult*>(data); }

// Puts a comma before each id but the first: {12, 15} gives "12,15", and an empty list gives an
// empty text.
std::string JoinIds(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) {
    if (!text.empty()) text += ",";
    text += std::to_string(id);
  }
  return text;
}

}  // namespace

// The settings cache and the worker are given the same lock that guards the registry's channels
// here. The cache reports through Notify and looks up device ids through DeviceIdOf.
CDevice::CDevice()
    : m_settings(std::make_unique<CDeviceSettingsCache>(&m_deviceLock, &CDevice::Notify, &CDevice::DeviceIdOf)),
      m_worker(std::make_unique<CDeviceWorker>(&m_deviceLock)) {
  RegisterHandlers();
  RegisterListHandlers();
  RegisterGroupHandlers();
}

CDevice::~CDevice() {
  // Reset stops the worker first: it must not outlive the registry's
  // channels or the lock it imports under.
  Reset();
  m_worker.reset();
}

// Pairs each answer id with its handler. Some requests have two: the Rsp event carries the overall
// result and the Item event carries the data.
void CDevice::RegisterHandlers() {
  RegisterEvent(SDKMSG_GET_CHANNEL_LIST, &CDevice::OnGetChannelListRsp);
  RegisterEvent(SDKMSG_GET_FAST_CHANNEL_LIST, &CDevice::OnGetFastChannelListRsp);
  RegisterEvent(SDKMSG_GET_WIDGET_CHANNEL_LIST, &CDevice::OnGetWidgetChannelListRsp);
  RegisterEvent(SDKMSG_GET_HUM_TEL_CHANNEL_LIST, &CDevice::OnGetHumTelChannelListRsp);
  RegisterEvent(SDKMSG_GET_DEVICE_VIEWING, &CDevice::OnGetDeviceViewingRsp);
  RegisterEvent(SDKMSG_GET_DEVICE_VIEWING_ITEM, &CDevice::OnGetDeviceViewingItem);
  RegisterEvent(SDKMSG_GET_DEVICE_STATUS, &CDevice::OnGetDeviceStatusRsp);
  RegisterEvent(SDKMSG_GET_DEVICES_STATUS, &CDevice::OnGetDevicesStatusRsp);
  RegisterEvent(SDKMSG_GET_DEVICES_STATUS_ITEM, &CDevice::OnGetDevicesStatusItem);
  RegisterEvent(kResultGetDeviceSetting, &CDevice::OnGetDeviceSettingRsp);
  RegisterEvent(kResultSetDeviceSetting, &CDevice::OnSetDeviceSettingRsp);
  RegisterEvent(kResultScreenshotDevice, &CDevice::OnScreenshotDeviceRsp);
  // The worker's reports, queued as events so that they reach the client
  // from the GUI thread.
  RegisterEvent(WM_HUB_CHANNEL_LIST_READY, &CDevice::OnChannelsImported);
  RegisterEvent(WM_HUB_FAST_CHANNEL_LIST_READY, &CDevice::OnChannelLoadingFinished);
}

// Does nothing when there is no main manager. Pointers travel as plain integers, so the sender
// must keep the record alive until this call returns.
void CDevice::Notify(int msg, uintptr_t wParam, uintptr_t lParam) {
  if (CHubletManager* manager = GetMainManager()) {
    manager->OnMessage(msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  }
}

// Returns an empty text for an unknown channel. It takes no lock itself, unlike GetDeviceInfo. The
// length is bounded by the field's size, since the id may fill the field without a terminator.
std::string CDevice::DeviceIdOf(int storeId, int deviceAutoId, int channelId) {
  const SdkChannelInfo* channel = CStoreRegistry::GetInstance()->FindChannel(storeId, deviceAutoId, channelId);
  if (channel == nullptr) return std::string();
  return std::string(channel->achDeviceId, vexbase::FieldLength(channel->achDeviceId, sizeof(channel->achDeviceId)));
}

void CDevice::Reset() {
  // A loading of the account that goes would otherwise go on filing its
  // channels, and wait for answers that the logout drops.
  m_worker->Stop();
  m_groups.Clear();
  // Settings, POS data and event lists of the last account's stores must
  // not answer the next one.
  m_settings->Clear();
  m_pos.Clear();
  m_events.Clear();
  // Taken only after the worker was stopped: the worker imports under this lock, so a stop that
  // waited for it while holding the lock could block for good.
  vex_AutoLock hold(&m_deviceLock);
  CStoreRegistry::GetInstance()->ClearChannels();
}

namespace {

// How the signed-in account's channels are loaded: 3 store by store (a
// customer-service login), else by pages.
int LoginKefuMode() {
  CModuleSet* modules = CModuleSet::Existing();
  HubletLogin* login = modules != nullptr ? modules->GetLogin() : nullptr;
  // Without a login module the mode is 0, which loads by pages.
  return login != nullptr ? login->GetKefuMode() : 0;
}

}  // namespace

// Starts a full loading of the channels and returns at once with 1; progress arrives later as
// events. Store-by-store loading skips the fast group list.
int CDevice::RefreshDeviceStatus() {
  const int mode = LoginKefuMode();
  if (mode != kStoreLoadingMode) {
    // The fast group list comes first; its answer fills the registry's
    // groups, which belong to the GUI thread.
    CStoreRegistry::GetInstance()->ClearGroups();
    Sdk_Get_FastGroup_List();
  }
  m_worker->StartLoading(mode);
  return 1;
}

// The outcome arrives in OnGetWidgetChannelListRsp, which passes the code and the extra value on
// to the client.
int CDevice::GetWidgetChannelList(const SdkWidgetChannelListParam* request) {
  return Sdk_Get_Widget_Channel_List(request);
}
int CDevice::GetHumTelChannelList(const SdkWidgetChannelListParam* request) {
  return Sdk_Get_Hum_Tel_Channel_List(request);
}

// The return value depends on the source: from the web it is the number of channels in out, from
// the registry it is 1 even when nothing new was there. The web path leaves more untouched and
// runs without the device lock.
int CDevice::GetChannelList(std::vector<SdkChannelInfo>* out, bool* more, bool fromWeb) {
  if (out == nullptr) return 0;
  if (fromWeb) {
    Get_ChannelList(out);
    return static_cast<int>(out->size());
  }
  bool ignored = false;
  vex_AutoLock hold(&m_deviceLock);
  CStoreRegistry::GetInstance()->TakeNewChannels(more != nullptr ? more : &ignored, out);
  return 1;
}

// Hands out a copy made under the lock, because the worker may change the registry as soon as the
// lock is released.
int CDevice::GetDeviceInfo(int storeId, int deviceAutoId, int channelId, SdkChannelInfo* out) {
  vex_AutoLock hold(&m_deviceLock);
  const SdkChannelInfo* channel = CStoreRegistry::GetInstance()->FindChannel(storeId, deviceAutoId, channelId);
  if (channel == nullptr || out == nullptr) return 0;
  *out = *channel;
  return 1;
}

// With a null out this only tests whether the channel exists.
int CDevice::GetDeviceInfoBySn(const char* key, SdkChannelInfo* out) {
  return WithChannel(key, [out](SdkChannelInfo* channel) {
    if (out != nullptr) *out = *channel;
  });
}

// Finds the channel by key and runs change on it while the lock is held; returns 0 without running
// it when the key is null or unknown. The pointer must not be kept after change returns, since the
// lock no longer protects it then.
template <class Change>
int CDevice::WithChannel(const char* key, Change change) {
  if (key == nullptr) return 0;
  vex_AutoLock hold(&m_deviceLock);
  SdkChannelInfo* channel = CStoreRegistry::GetInstance()->GetChannelByKey(key);
  if (channel == nullptr) return 0;
  change(channel);
  return 1;
}

// An unknown channel gets the default speed even if a choice is saved for its key. The settings
// store locks its own mutex inside the device lock; code that took the two in the opposite order
// could deadlock.
int CDevice::GetDevicePtzSpeed(const char* key) {
  int level = kDefaultPtzSpeed;
  WithChannel(key, [&](SdkChannelInfo*) {
    if (!CDevRateSetting::GetInstance()->GetPtzSpeed(key, &level)) level = kDefaultPtzSpeed;
  });
  return level;
}

int CDevice::SetDevicePtzSpeed(const char* key, int level) {
  return WithChannel(key, [&](SdkChannelInfo* channel) { CDevRateSetting::GetInstance()->SetPtzSpeed(channel, level); });
}

int CDevice::GetDeviceWndRatio(const char* key) {
  int mode = 0;
  WithChannel(key, [&](SdkChannelInfo*) {
    if (!CDevRateSetting::GetInstance()->GetWndRatio(key, &mode)) mode = 0;
  });
  return mode;
}

int CDevice::SetDeviceWndRatio(const char* key, int mode) {
  return WithChannel(key, [&](SdkChannelInfo* channel) { CDevRateSetting::GetInstance()->SetWndRatio(channel, mode); });
}

// A saved choice comes first. Without one the upload rate decides: exactly 1000 gives 1, while 700
// or another rate gives 0. An unknown channel answers 1.
int CDevice::GetDeviceRateType(const char* key) {
  int type = 1;
  WithChannel(key, [&](SdkChannelInfo* channel) {
    if (!CDevRateSetting::GetInstance()->GetRateType(key, &type)) type = channel->nUploadRate == kFastRate ? 1 : 0;
  });
  return type;
}

int CDevice::SetDeviceRateType(const char* key, int type) {
  return WithChannel(key, [&](SdkChannelInfo* channel) {
    CDevRateSetting::GetInstance()->SetRateType(channel, type);
    // Marks the rate as settled, so that a later SetChannelRateList does not replace the user's
    // choice.
    channel->nReserved1 = 1;
    channel->nUploadRate = type == 1 ? kFastRate : kSlowRate;
  });
}

// Raises the channel's upload rate to the highest one the token offers, once per channel: a
// non-zero nReserved1 means that a rate was already settled. With a current rate of 700 and offers
// of 500 and 1200, the channel gets 1200.
void CDevice::SetChannelRateList(DeviceTokenInfo token) {
  vex_AutoLock hold(&m_deviceLock);
  SdkChannelInfo* channel =
      CStoreRegistry::GetInstance()->FindChannelByDevice(token.nDeviceAutoId, token.nLiveChannelId);
  if (channel == nullptr || channel->nReserved1 != 0) return;
  uint32_t best = static_cast<uint32_t>(channel->nUploadRate);
  // The count comes with the token, so it is clamped before it bounds the reads from the rate
  // array; a negative count reads nothing.
  const int count = std::clamp(token.nRateCount, 0, kMaxPlayRates);
  for (int i = 0; i < count; ++i) best = std::max(best, static_cast<uint32_t>(token.nRates[i]));
  channel->nUploadRate = static_cast<int32_t>(best);
  channel->nReserved1 = 1;
}

// The request is a zeroed channel record with just the device and the store filled in. The answer
// arrives in OnGetDeviceStatusRsp.
int CDevice::GetDeviceStatus(int deviceAutoId, int storeId) {
  SdkChannelInfo request{};
  request.nDeviceAutoId = deviceAutoId;
  request.nStoreId = storeId;
  return Sdk_Get_Device_Status(&request);
}

int CDevice::GetDevicesStatus(const std::string& storeId) {
  // Sends nothing and returns 0 unless the store is registered. Text that does not start with a
  // number is looked up as store 0.
  if (CStoreRegistry::GetInstance()->GetStore(std::atoi(storeId.c_str())) == nullptr) return 0;
  return Sdk_Get_Devices_Status(storeId.c_str());
}

// Any non-zero status counts as online; an unknown channel counts as offline.
int CDevice::IsDeviceOnlineBySn(const std::string& key) {
  int online = 0;
  WithChannel(key.c_str(), [&](SdkChannelInfo* channel) { online = channel->nChannelStatus != 0 ? 1 : 0; });
  return online;
}

int CDevice::IsDeviceOnline(int storeId, int deviceAutoId, int channelId) {
  vex_AutoLock hold(&m_deviceLock);
  const SdkChannelInfo* channel = CStoreRegistry::GetInstance()->FindChannel(storeId, deviceAutoId, channelId);
  return channel != nullptr && channel->nChannelStatus != 0 ? 1 : 0;
}

int CDevice::GetDeviceViewing(int deviceAutoId) { return Sdk_Get_Device_Viewing(deviceAutoId); }

int CDevice::GetDevicesViewing(const std::string& deviceAutoIds) {
  return Sdk_Get_Devices_Viewing(deviceAutoIds.c_str());
}

int CDevice::RefreshDevicesViewing(const std::string& storeId) {
  std::string ids;
  {
    // The lock covers only the collecting of the ids and is released before the request goes out,
    // so that the worker does not wait on the SDK call.
    vex_AutoLock hold(&m_deviceLock);
    ids = JoinIds(CStoreRegistry::GetInstance()->GetStoreDeviceIds(storeId));
  }
  // A store without devices gives -1 and no request is sent.
  if (ids.empty()) return -1;
  return Sdk_Get_Devices_Viewing(ids.c_str());
}

int CDevice::GetDeviceSetting(DeviceSettingView view, bool refresh) { return m_settings->GetDeviceSetting(view, refresh); }

int CDevice::SetDeviceSetting(const SdkDeviceSettingParam* record) { return m_settings->SetDeviceSetting(record); }

int CDevice::GetSettingAnswer(const DeviceSettingView& view, int type, SdkDeviceSettingParam* out) {
  return out != nullptr && ReadSettingAnswer(view, type, out) ? 1 : 0;
}

int CDevice::ScreenshotDevice(const void* request) { return Sdk_Screenshot_Device(request); }

// Returns the registry's own record and not a copy, so it must not be used once the registry may
// have dropped the store.
SdkStoreInfo* CDevice::GetStoreInfo(int storeId) { return CStoreRegistry::GetInstance()->GetStore(storeId); }

// --- channel loading answers and reports

int CDevice::OnGetChannelListRsp(void* data, void*) {
  // Both jobs are pushed before the result is examined, so the worker moves on after a failed
  // answer too and does not keep waiting for it.
  m_worker->Push(JOB_CHANNEL_LIST_ANSWERED);
  m_worker->Push(JOB_FETCH_STORE_CHANNELS);
  DEVICE_LOG_DEBUG("[OnGetChannelListRsp] get channel list respond");
  const SdkResult* result = AsResult(data);
  if (result == nullptr || result->nCode == 0) return 0;
  DEVICE_LOG_ERROR("[OnGetChannelListRsp] get channel list failed; code=%d, msg=%.132s", result->nCode,
                   result->achReserved);
  // The client hears of the failure only when no channels arrived at all; otherwise the loading
  // continues with what it has.
  if (m_worker->NothingArrived()) Notify(WM_HUB_ORG_LIST_FAILED, reinterpret_cast<uintptr_t>(result), 0);
  return 0;
}

int CDevice::OnGetFastChannelListRsp(void* data, void*) {
  const SdkResult* result = AsResult(data);
  // A missing result is treated as a failure with code 1.
  const int code = result != nullptr ? result->nCode : 1;
  DEVICE_LOG_DEBUG("[OnGetFastChannelListRsp] get channel list respond code=%d", code);
  // When the retry is accepted the page is still under way, so it must not be reported as answered
  // yet. A refused retry falls through and is handled like any other failure.
  if (result != nullptr && code == kSdkCodeTransportFailed && m_worker->RetryFastPage(result->nExtra)) return 0;
  if (code != 0) {
    if (result != nullptr) m_worker->MarkFastPageEnded(result->nExtra);
  } else {
    // A page that succeeded asks for the next fetch, while a failed one is marked as ended above.
    // Either way the worker is then told that one answer came in.
    m_worker->Push(JOB_FETCH_FAST_PAGE);
  }
  m_worker->Push(JOB_FAST_PAGE_ANSWERED);
  return 0;
}

int CDevice::OnChannelsImported(void*, void*) {
  Notify(WM_HUB_CHANNEL_LIST_READY, 0, 0);
  return 0;
}

int CDevice::OnChannelLoadingFinished(void*, void*) {
  FinishChannelLoading();
  return 0;
}

// Runs on the GUI thread once the worker reports the end of loading. The custom lists, tour state
// and tour groups are requested before the client is told that the channels are ready. The login
// and player steps are skipped when their module does not exist.
void CDevice::FinishChannelLoading() {
  CModuleSet* modules = CModuleSet::Existing();
  if (HubletLogin* login = modules != nullptr ? modules->GetLogin() : nullptr) login->GetUserListEx();
  SdkControlUserStatusInfo tour{};
  tour.nWidgetId = kTourControlId;
  tour.nEchoValue1 = 2;
  tour.nEchoValue2 = 6;
  GetCustomChannel();
  Sdk_Get_Control_User_Status2(&tour);
  GetPollGroup();
  GetPollConfig();
  Notify(WM_HUB_FAST_CHANNEL_LIST_READY, 0, 0);
  RequestFilterMsg();
  RequestMsgSaveDays();
  // The first page of store-duty alarms, unfiltered.
  if (HubletQzSdk* player = modules != nullptr ? modules->GetQzSdk() : nullptr)
    player->SendQueryAlarmNights(0, 0, "", "", "", 1, kFirstAlarmPageLimit);
}

int CDevice::OnGetWidgetChannelListRsp(void* data, void*) {
  const SdkResult* result = AsResult(data);
  if (result == nullptr) return 0;
  if (result->nCode != 0) {
    DEVICE_LOG_ERROR("[OnGetWidgetChannelListRsp] get list failed; code=%d, msg=%.132s", result->nCode,
                     result->achReserved);
  }
  // The client is told on success and failure alike, and the code lets it tell them apart. Both
  // values go by number, so nothing has to outlive the call.
  Notify(WM_HUB_WIDGET_CHANNEL_LIST_RSP, static_cast<uintptr_t>(result->nCode), static_cast<uintptr_t>(result->nExtra));
  return 0;
}

int CDevice::OnGetHumTelChannelListRsp(void* data, void*) {
  const SdkResult* result = AsResult(data);
  if (result == nullptr) return 0;
  if (result->nCode != 0) {
    DEVICE_LOG_ERROR("[OnGetHumTelChannelListRsp] get list failed; code=%d, msg=%.132s", result->nCode,
                     result->achReserved);
  }
  Notify(WM_HUB_HUM_TEL_CHANNEL_LIST_RSP, static_cast<uintptr_t>(result->nCode),
         static_cast<uintptr_t>(result->nExtra));
  return 0;
}

int CDevice::OnGetDeviceViewingRsp(void* data, void*) {
  const SdkResult* result = AsResult(data);
  if (result != nullptr && result->nCode != 0) {
    DEVICE_LOG_ERROR("[OnGetDeviceViewingRsp] Get device view count failed; error=%.132s, code=%d",
                     result->achReserved, result->nCode);
  }
  // Only failures matter here; the viewing counts come through OnGetDeviceViewingItem.
  return 0;
}

int CDevice::OnGetDeviceViewingItem(void* data, void* extra) {
  Notify(WM_HUB_DEVICE_VIEWING_RSP, reinterpret_cast<uintptr_t>(data), reinterpret_cast<uintptr_t>(extra));
  return 0;
}

// Stores the new status in the registry and reports the whole channel to the client. Unknown
// channels are dropped without a message, as are unchanged ones when onlyWhenChanged is set.
void CDevice::ApplyChannelStatus(int storeId, int deviceAutoId, int channelId, int status, bool onlyWhenChanged) {
  SdkChannelInfo copy{};
  {
    vex_AutoLock hold(&m_deviceLock);
    SdkChannelInfo* channel = CStoreRegistry::GetInstance()->FindChannel(storeId, deviceAutoId, channelId);
    if (channel == nullptr || (onlyWhenChanged && channel->nChannelStatus == status)) return;
    channel->nChannelStatus = status;
    copy = *channel;
  }
  // Sent after the lock is released and with a copy, so that the client's handler can call back
  // into this class without the lock being held around it. The copy is a local: the receiver must
  // not keep the pointer.
  Notify(WM_HUB_DEVICE_STATUS_RSP, reinterpret_cast<uintptr_t>(&copy), 0);
}

int CDevice::OnGetDeviceStatusRsp(void* data, void* extra) {
  const SdkResult* result = AsResult(data);
  const auto* status = static_cast<const SdkDeviceStatusInfo*>(extra);
  if (result == nullptr || status == nullptr) return 0;
  if (result->nCode == 2) {
    DEVICE_LOG_ERROR("[OnGetDeviceStatusRsp] http respond json data error!");
    return 0;
  }
  if (result->nCode != 0) {
    // A failed answer carries the request back, not a status to apply.
    DEVICE_LOG_ERROR("[OnGetDeviceStatusRsp] failed!");
    return 0;
  }
  // Without a channel list the answer describes a single channel, whose id is in nReserved and
  // whose status is in nStatus.
  if (status->nChannelCount == 0) {
    ApplyChannelStatus(status->nStoreId, status->nDeviceAutoId, status->nReserved, status->nStatus, false);
    return 0;
  }
  // Limits the loop to the entries the fixed array can hold. The false passed below reports a
  // status even when it did not change, so a client that asked gets its answer.
  const int count = std::min(status->nChannelCount, kMaxStatusChannels);
  for (int i = 0; i < count; ++i) {
    const SdkChannelStatusEntry& entry = status->stChannels[i];
    ApplyChannelStatus(status->nStoreId, status->nDeviceAutoId, entry.nChannelId, entry.nStatus, false);
  }
  return 0;
}

// Logs a failure only; the statuses themselves arrive one channel at a time in
// OnGetDevicesStatusItem.
int CDevice::OnGetDevicesStatusRsp(void* data, void*) {
  const SdkResult* result = AsResult(data);
  if (result != nullptr && result->nCode != 0) DEVICE_LOG_ERROR("[OnGetDevicesStatusRsp] get devices state failed!");
  return 0;
}

int CDevice::OnGetDevicesStatusItem(void* data, void*) {
  const auto* item = static_cast<const SdkChannelInfo*>(data);
  if (item == nullptr) return 0;
  // A store-wide query returns many channels, so only those whose status changed are passed on to
  // the client.
  ApplyChannelStatus(item->nStoreId, item->nDeviceAutoId, item->nChannelId, item->nChannelStatus, true);
  return 0;
}

// The settings cache does the work for this answer and the next; the handlers only cast the
// event's untyped pointers.
int CDevice::OnGetDeviceSettingRsp(void* data, void* extra) {
  m_settings->OnGetDeviceSettingRsp(AsResult(data), static_cast<const SdkDeviceSettingParam*>(extra));
  return 0;
}

int CDevice::OnSetDeviceSettingRsp(void* data, void* extra) {
  m_settings->OnSetDeviceSettingRsp(AsResult(data), static_cast<const SdkDeviceSettingParam*>(extra));
  return 0;
}

// Forwards both pointers unread, so the client must check them for null and use them during the
// call.
int CDevice::OnScreenshotDeviceRsp(void* data, void* extra) {
  Notify(WM_HUB_SCREENSHOT_DEVICE_RSP, reinterpret_cast<uintptr_t>(data), reinterpret_cast<uintptr_t>(extra));
  return 0;
}
