// Activity-report entries of the play windows, and what the activity
// reporter asks back about a viewed window on its own thread.
#include <limits>

#include "activity/act_report.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

int32_t PositionOf(const PlayWndInfo& record) { return static_cast<int32_t>(record.llPlayTime); }

// Whole seconds played from the facade's milliseconds (started seconds
// count); a value of 0 or less is passed on.
int PlayedSecondsOf(int milliseconds) { return milliseconds > 0 ? milliseconds / 1000 + 1 : milliseconds; }

}  // namespace

ActivityEntry CQzSdk::EntryOf(int32_t kind, const PlayWndInfo& record, int32_t position, bool withModule) {
  ActivityEntry entry;
  entry.kind = kind;
  entry.channelId = record.nChannelIndex;
  entry.deviceAutoId = record.nDeviceAutoId;
  entry.mediaTime = position;
  entry.player = withModule ? &actPlayerInfo_ : nullptr;
  entry.key = static_cast<int32_t>(record.hWnd);
  return entry;
}

int CQzSdk::NativePlayingMs(const PlayWndInfo& record) {
  if (!native_) return 0;
  const DeviceChannel key = NativeKeyOf(record);
  return native_->getPlayingTime(&key);
}

void CQzSdk::ReportPlayStart(const PlayWndInfo& record) {
  ActivityEntry entry = EntryOf(kActViewing, record, record.llPlayTime != 0 ? PositionOf(record) : 0, true);
  entry.tickCount = 1;  // the viewing takes part in the interim reports
  CActReport::GetInstance()->AddPlayReport(entry);
}

void CQzSdk::ReportPlayEnd(const PlayWndInfo& record) {
  CActReport::GetInstance()->AddPlayReport(EntryOf(kActViewingStop, record, 0, false));
}

void CQzSdk::ReportSnapshot(const PlayWndInfo& record) {
  const int32_t position =
      record.llPlayTime != 0 ? PositionOf(record) + PlayedSecondsOf(NativePlayingMs(record)) : 0;
  CActReport::GetInstance()->AddActReport(0, EntryOf(kActSnapshot, record, position, true));
}

void CQzSdk::ReportRecordStart(const PlayWndInfo& record) {
  const int32_t position =
      record.llPlayTime != 0 ? PositionOf(record) + PlayedSecondsOf(NativePlayingMs(record)) : 0;
  CActReport::GetInstance()->AddRecordReport(EntryOf(kActRecording, record, position, true));
}

void CQzSdk::ReportRecordEnd(const PlayWndInfo&) {
  ActivityEntry entry;
  entry.kind = kActRecordingStop;
  CActReport::GetInstance()->AddRecordReport(entry);
}

// The registry lookup copies the record under its lock; the facade is
// asked afterwards, so the GUI thread may change the registry meanwhile.
int CQzSdk::GetPlayingTime(HWND window, int* isLive) {
  if (isLive) *isLive = 1;
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record) return -1;
  const int milliseconds = NativePlayingMs(*record);
  if (isLive && record->llPlayTime != 0) *isLive = 0;
  return PlayedSecondsOf(milliseconds);
}

int64_t CQzSdk::GetStreamStatistic(HWND window, int* out) {
  if (out) *out = 0;
  const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
  if (!record || (record->emState != em_GroupTour && record->emState != em_RotateTour)) return 0;
  if (out) *out = controlAppId_;
  if (controlAppId_ != kTourControlAppId || !native_) return 0;
  const DeviceChannel key = NativeKeyOf(*record);
  return native_->getStreamStatistic(&key);
}

int CQzSdk::PlayerInfoForReports::GetPlayingTime(int32_t window, int* isLive) {
  return module_.GetPlayingTime(WindowHandle(static_cast<uint32_t>(window)), isLive);
}

// A function of -1 would keep the reporter from reporting the viewing:
// every window but a tour window answers function 0 and flow 0.
int CQzSdk::PlayerInfoForReports::GetStreamStatistic(int32_t window, int* function) {
  const int64_t statistic = module_.GetStreamStatistic(WindowHandle(static_cast<uint32_t>(window)), function);
  return static_cast<int>(std::min<int64_t>(statistic, std::numeric_limits<int>::max()));
}
