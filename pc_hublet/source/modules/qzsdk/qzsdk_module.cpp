#include "modules/qzsdk/qzsdk_module.h"

#include <apigate/apigate.h>
#include <apigate/result_ids.h>
#include <apigate/widget_api.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include "activity/act_report.h"
#include "hub/folders.h"
#include "hub/hublet_manager.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/user_config.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_native_provider.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module_peers.h"

namespace {

constexpr const char* kQzSdkLogVersion = "4.9.1";
constexpr int kConfigServiceIndex = 18;
constexpr size_t kLogFolderCapacity = 520;

void ConfigureProcessLog() {
  CIniSettings settings;
  settings.LoadLogSettings();
  LogFile* log = LogFile::GetInstance();
  log->SetLogPath(GetDataFolder());
  log->SetLogIsActive(settings.logActive != 0);
  log->SetLogLevel(settings.logLevel);
  log->SetUserInfo("ver", kQzSdkLogVersion);
  log->DeleteExpiredLog(settings.retainDays);
}

// The facade's log folder: the data folder's "log" folder, cut to fit the
// facade's 520-byte buffer and made when missing (the facade's network
// instance writes the entry configuration it downloads there).
std::string NativeLogFolder() {
  std::string folder = GetDataFolder() + "log";
  if (folder.size() >= kLogFolderCapacity) folder.resize(kLogFolderCapacity - 1);
  if (!vexbase::EnsureFolder(folder)) QZSDK_LOG(Error, "[Init] the log folder %s cannot be made", folder.c_str());
  return folder;
}

}  // namespace

uint32_t WindowKey(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

HWND WindowHandle(uint32_t window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

DeviceChannel NativeKeyOf(const PlayWndInfo& record) {
  DeviceChannel key;
  key.serial = vexbase::FieldText(record.achDeviceId);
  key.channel = static_cast<uint8_t>(record.nChannelIndex);
  key.upload_rate =
      record.nDeviceType == kGb28181DeviceTypeId ? QZ_LINK_GB28181 : static_cast<uint16_t>(record.nRate);
  return key;
}

CQzSdk::CQzSdk()
    : threads_(std::make_unique<QzSdkThreads>(*this)),
      peers_(threads_.get()),
      registry_(std::make_unique<CPlayWndRegistry>()),
      tourLists_(*this) {
  ConfigureProcessLog();
  RegisterEvent(TIMER_GROUP_POLL, &CQzSdk::OnRecentPlayTimer);
  RegisterEvent(TIMER_REF_CLOCK, &CQzSdk::OnRefClockTimer);
  RegisterEvent(SDKMSG_GET_DEVICE_TOKEN, &CQzSdk::OnGetDeviceTokenRsp);
  RegisterEvent(TIMER_TOKEN_RETRY, &CQzSdk::OnTokenRetryTimer);
  RegisterEvent(SDKMSG_GET_DEVICE_FUNCTION_USER, &CQzSdk::OnGetDeviceFunctionRsp);
  RegisterEvent(SDKMSG_QUERY_DEVICE_FUNCTION, &CQzSdk::OnQueryDeviceFunctionRsp);
  RegisterPlayEvents();
  RegisterRecordEvents();
  RegisterCloudEvents();
  RegisterGb28181Events();
  RegisterRequestHandlers();
  RegisterTourTimers();
  RegisterTradeEvents();
  RegisterDutyAlarmEvents();
  RegisterCaptureEvents();
  RegisterCloudClipEvents();
  RegisterStoreLimitEvents();
}

// The worker is joined before the lists it reads go; the reporter goes
// with the module that its viewing entries point at.
CQzSdk::~CQzSdk() {
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) {
    KillTimer(driver, TIMER_ALARM_NIGHT);
    KillTimer(driver, TIMER_REF_CLOCK);
    KillTimer(driver, TIMER_TOKEN_RETRY);
  }
  KillTourTimers();
  CActReport::DestroyInstance();
  StopWorker();
  threads_.reset();
}

void CQzSdk::SetPeers(IQzSdkPeers* peers) { peers_ = peers ? peers : threads_.get(); }

int CQzSdk::Init() {
  UnInit();
  if (!native_ && NativeSdkProvider().Create(&native_)) native_->setCallback(&nativeHandler_);
  if (!native_) return 1;
  threads_->Commands().AdmitFacade(native_);
  native_->setLocalPath(NativeLogFolder().c_str(), Sdk_GetDomain(kConfigServiceIndex).c_str());
  if (hasReportInfo_) native_->setReportInfo(&reportInfo_);
  return 1;
}

int CQzSdk::UnInit() {
  ExistAppReport();
  if (peers_->IsTalkCapturing()) peers_->StopTalkCapture(0);
  // The talk-back threads speak through the facade that goes below.
  threads_->TalkBack().WaitForSends();
  if (mp4Window_ != 0) StopRecordMp4(nullptr);
  const int stopped = StopAllPlayer(1);
  if (!native_) return stopped;
  // The player thread may be opening a play through the facade right now,
  // and the stops just asked are queued for it: both end before the facade
  // (and the media libraries under it) go.
  threads_->Commands().RetireFacade(native_);
  native_->setCallback(nullptr);
  NativeSdkProvider().Destroy(&native_);
  native_ = nullptr;
  return 0;
}

// FreeHublet stops the players (UnInit) before this; what the account's
// session left behind would otherwise meet the next one: its play tokens,
// the requests of its windows, the record lists of its devices, their
// capabilities, its inspections, trades, one-minute replays, alarms and
// presets, and where each window's trade overlay had read up to. The alarm
// refresh would ask the next account's service for this account's query,
// and its digest would ring that account's first alarm list as new. A
// store-limit check in flight is never answered now (the release dropped
// it): it would hold the next session's checks back, and the waiting ones
// would go to the next service. A live window still waiting to ask for its
// token again plays nothing, so the stopped players leave it asking: the
// next session would ask its service for it and play it.
void CQzSdk::Reset() {
  registry_->ForgetSession();
  posWindows_.Clear();
  StopAlarmTimer();
  lastAlarmQuery_ = AlarmQuery{};
  storeLimitChecks_.clear();
  storeLimitInFlight_.reset();
  tokenRetries_ = TokenRetries{};
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) KillTimer(driver, TIMER_TOKEN_RETRY);
}

const char* CQzSdk::GetNativeVersion() {
  const char* version = native_ ? native_->getVersion() : nullptr;
  return version ? version : "";
}

// The login hands the settings over before the facade exists (Init runs
// once the rights are known), so they are kept for the facade Init makes.
void CQzSdk::SetReportInfo(const ReportInfo* info) {
  if (!info) return;
  reportInfo_ = QZReportInfo{info->osName, info->appVersion, info->userId};
  hasReportInfo_ = true;
  if (native_) native_->setReportInfo(&reportInfo_);
}

void CQzSdk::SetLoginUser(const char* user) {
  const char* text = user ? user : "";
  QZSDK_LOG(Info, "[SetLoginUser] m_pQzNet=%d &achUser=%s", native_ ? 1 : 0, text);
  LogFile::GetInstance()->SetUserInfo("user", text);
  BindCachesToAccount(text);
}

int CQzSdk::SetControlAppId(int id) {
  controlAppId_ = id;
  return 0;
}

int CQzSdk::SetPollMode(int mode) {
  pollMode_ = mode;
  return 0;
}

char* CQzSdk::SetStartParam(char* text) {
  if (!text) return nullptr;
  const size_t length = std::min(std::strlen(text), sizeof(adapter_) - 1);
  std::memcpy(adapter_, text, length);
  adapter_[length] = '\0';
  return text + std::strlen(text) + 1;
}

PlayWndInfo CQzSdk::PlayRecordOf(uint32_t window) const {
  return registry_->FindPlayWnd(window).value_or(PlayWndInfo{});
}

// The client reads the record during the send; the copy lives that long.
void CQzSdk::Notify(uint32_t message, const PlayWndInfo& record, LPARAM lParam) {
  PlayWndInfo copy = record;
  if (CHubletManager* manager = GetMainManager()) {
    manager->OnMessage(static_cast<int>(message), reinterpret_cast<WPARAM>(&copy), lParam);
  }
}

int CQzSdk::OnRecentPlayTimer(void*, void*) {
  for (uint32_t window : tourLists_.RecentPlayWindows()) tourLists_.ExpireRecentPlays(window);
  return 1;
}

void CQzSdk::StopTourPlayer(const PlayWndInfo& record) { StopNativePlayer(record, 0); }

void CQzSdk::NotifyTourRecord(uint32_t message, const PlayWndInfo& record) { Notify(message, record, 0); }
