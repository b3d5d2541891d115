// Every end of a play window: side activities ended, the play-end report,
// the native stop, the registry entries dropped, 2910 to the client and the
// player-record row queued for deletion.
#include <vexor/win32/windows.h>

#include <cstring>

#include "activity/act_report.h"
#include "hub/msg_driver_wnd.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

constexpr int kReasonReuse = 2;
constexpr int kStopAllKeepsNothing = 2;

bool IsTourState(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

bool SameChannel(const PlayWndInfo& a, const PlayWndInfo& b) {
  return std::strncmp(a.achDeviceSn, b.achDeviceSn, sizeof(a.achDeviceSn)) == 0 && a.nChannelIndex == b.nChannelIndex;
}

}  // namespace

void CQzSdk::KillTourTimer(const PlayWndInfo& record) {
  if (!IsTourState(record.emState)) return;
  if (HWND driver = CMsgDriverWnd::ExistingWindow()) KillTimer(driver, static_cast<UINT_PTR>(record.nTimerID));
}

int CQzSdk::StopPlayerWindow(HWND window, int bTimeout) {
  tokenRetries_.Forget(WindowKey(window));
  return StopWindow(window, bTimeout, {"StopPlayerWindow", true, 2, true, true});
}

int CQzSdk::StopPlayerWindow2(HWND window, int bTimeOut) {
  QZSDK_LOG(Info, "[StopPlayerWindow2] hWnd=%u, bTimeOut=%d", WindowKey(window), bTimeOut);
  return StopWindow(window, bTimeOut, {"StopPlayerWindow2", false, 2, false, false});
}

int CQzSdk::StopPlayerWindow3(HWND window, int bTimeout) {
  return StopWindow(window, bTimeout, {"StopPlayerWindow3", false, 1, false, false});
}

int CQzSdk::StopWindow(HWND window, int bTimeout, const StopVariant& variant) {
  const uint32_t key = WindowKey(window);
  const std::optional<PlayWndInfo> found = registry_->FindPlayWnd(key);
  if (!found || found->emState == em_NoPlay) {
    QZSDK_LOG(Error, "[%s] hwnd(%u) bTimeout(%d) GetHwndPlayState = em_NoPlay(Err!)", variant.tag, key, bTimeout);
    // A playback still asking for its token would start after this stop:
    // the window is locked as a stopped playing one is, until it is asked
    // to play again.
    if (bTimeout == 0 && variant.lockPlayback) {
      registry_->AddStoppedWnd(key);
      ForgetParkedWindow(key);
    }
    return -1;
  }
  const PlayWndInfo record = *found;
  if (mp4Window_ != 0 && mp4Window_ == key) StopRecordMp4(nullptr);
  if (peers_->IsTalkCapturing()) peers_->StopTalkCapture(key);
  KillTourTimer(record);
  if (IsTourState(record.emState) && variant.stopTourPlayers) {
    tourLists_.StopWindowStreams(key, record);
  }
  QZSDK_LOG(Info, "[%s] stop player! deviceID=%.64s, channelID=%d, rate=%d, emState=%d, hwnd=%u, btimeout=%d",
            variant.tag, record.achDeviceId, record.nChannelIndex, record.nRate, record.emState, key, bTimeout);
  ReportPlayEnd(record);
  StopNativePlayer(record, variant.nativeReason);
  InitOneMinutePlay(record);
  registry_->RemoveWindowRequests(key);
  Notify(WM_HUB_PLAY_STOPPED, record, bTimeout);
  if (!IsParked(record)) PostWorkerRecord(kWorkerDeleteRecords, record);
  registry_->Trades().RemoveTradePlay(key);
  registry_->RemovePlayWnd(key);
  if (variant.removePending) registry_->RemovePendingRequest(key);
  if (bTimeout == kReasonReuse) return 0;
  if (bTimeout == 0 && variant.lockPlayback && record.llPlayTime != 0) registry_->AddStoppedWnd(key);
  registry_->RemoveAudioPlay(key);
  return 0;
}

// A parked live window is restarted from the resume list, so its row
// stays: the next sign-in still offers to open it again. A channel played
// in the window since then is not the parked one.
bool CQzSdk::IsParked(const PlayWndInfo& record) const {
  const std::optional<PlayWndInfo> parked = registry_->FindResumeWnd(record.hWnd);
  return parked && SameChannel(*parked, record);
}

// The user closing a parked window ends it for good: it is not restarted
// and its row goes.
void CQzSdk::ForgetParkedWindow(uint32_t window) {
  const std::optional<PlayWndInfo> parked = registry_->FindResumeWnd(window);
  if (!parked) return;
  registry_->EraseResumeWnd(window);
  PostWorkerRecord(kWorkerDeleteRecords, *parked);
}

int CQzSdk::StopPlayerWindowBySn(const std::string& deviceSn) {
  HWND window = FindPlayWndBySn(deviceSn);
  if (!window) return -1;
  QZSDK_LOG(Info, "[StopPlayerWindowBySn] sn=%s, hwnd=%u", deviceSn.c_str(), WindowKey(window));
  return StopPlayerWindow(window, 0);
}

int CQzSdk::StopPlayerWindowById(int storeId, int deviceAutoId, int channelId) {
  HWND window = FindPlayWndByChannel(storeId, deviceAutoId, channelId);
  if (!window) return -1;
  QZSDK_LOG(Info, "[StopPlayerWindowById] store=%d, device=%d, channel=%d, hwnd=%u", storeId, deviceAutoId, channelId,
            WindowKey(window));
  return StopPlayerWindow(window, 0);
}

int CQzSdk::ReStartPlay(HWND window, int) {
  PlayWndInfo record{};
  if (GetHwndPlayState(window, &record) != em_RVC) {
    QZSDK_LOG(Error, "[ReStartPlay] GetHwndPlayState != em_RVC(Err!)");
    return 0;
  }
  StopPlayerWindow(window, 0);
  StartPlayWindow(record.achDeviceSn, window, 6, 0, 0);
  return 0;
}

void CQzSdk::SwitchPlayer(HWND window, int bTimeout, PlayRequest request, std::string url) {
  QZSDK_LOG(Info, "[SwitchPlayer] Windows to be occupied, ready to switch hWnd=%u bTimeout=%d", WindowKey(window),
            bTimeout);
  StopPlayerWindow2(window, bTimeout);
  StartPlay(request, url);
}

void CQzSdk::StopEveryRecord(bool keepPlayback, bool postDeletes) {
  StopEveryTourPlayer();
  for (PlayWndInfo record : registry_->GetPlayWnds()) {
    if (record.hWnd == 0 || GetHwndPlayState(WindowHandle(record.hWnd), &record) == em_NoPlay) continue;
    if (keepPlayback && record.llPlayTime != 0) continue;
    KillTourTimer(record);
    ReportPlayEnd(record);
    StopNativePlayer(record, 2);
    registry_->RemoveWindowRequests(record.hWnd);
    if (postDeletes) PostWorkerRecord(kWorkerDeleteRecords, record);
    Notify(WM_HUB_PLAY_STOPPED, record, 0);
  }
  registry_->ClearPlayWnds();
  registry_->ClearAudioPlays();
}

int CQzSdk::StopAllPlayer(int mode) {
  const int count = registry_->CountPlayWnds();
  QZSDK_LOG(Info, "[StopAllPlayer] count=%d", count);
  if (count == 0) return -1;
  StopEveryRecord(mode != kStopAllKeepsNothing, true);
  return 0;
}

void CQzSdk::ExistAppReport() {
  QZSDK_LOG(Info, "[ExistAppReport] count=%d", registry_->CountPlayWnds());
  StopEveryRecord(false, false);
}

int CQzSdk::StopOtherWndPlayers(HWND window, bool notify) {
  PlayWndInfo record{};
  GetHwndPlayState(window, &record);
  // A tour step waiting for its channel's token names no stream yet: the
  // players it took over keep their pictures until the new one runs (the
  // step's cleanup timer comes back once it does). Stopping them now left
  // the window black at every step, also when the step showed the same
  // camera again.
  if (IsTourState(record.emState) && record.achDeviceSn[0] == '\0') return 0;
  record.hWnd = WindowKey(window);
  const bool stopped = tourLists_.StopConfirmedOtherPollPlays(record);
  if (stopped && notify) Notify(WM_HUB_PLAY_WINDOW_INFO, record, 0);
  return 0;
}

bool CQzSdk::StopNativePlayer(const PlayWndInfo& record, int reason) {
  if (!native_) return false;
  DeviceChannel key = NativeKeyOf(record);
  const bool gb28181 = record.nDeviceType == kGb28181DeviceTypeId;
  if (gb28181 && (reason == 1 || reason == 2)) CActReport::GetInstance()->CloseGbSession(record.achDeviceSn, false);
  if (!gb28181 && record.nRate != QZ_LINK_GB28181 && record.emState == em_Playback) key.upload_rate = 0;
  const bool commandPath = gb28181 || record.nRate == QZ_LINK_GB28181 || record.nAudioState > 0;
  if (!commandPath) return native_->stopPlay(&key);
  peers_->PostStop(key, record.hWnd, native_, record.nAudioState > 0);
  if (!IsTourState(record.emState)) peers_->WaitStopped(key);
  return false;
}
