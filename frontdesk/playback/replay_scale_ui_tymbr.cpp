// The timeline's listening audio: the business layer's listening clips of
// the day around the centre cut to the device's recorded video and kept in
// the listening store, drawn over the records, and the clip to listen with.
#include <hublet/hublet.h>
#include <vexor/base/text.h>

#include <algorithm>

#include "ui/controls/replay_scale_ui.h"
#include "playback/tymbr_cache.h"

namespace playback {
namespace {

constexpr uint32_t kListenHalfDay = 43200;
// Video stretches closer than this are one; shorter clip pieces are dropped.
constexpr uint32_t kListenJoinSeconds = 3;

// Device and cloud stretches in start order, the ones at most 3 s apart
// joined.
std::vector<TimeSegment> JoinedVideo(std::vector<TimeSegment> device, const std::vector<TimeSegment>& cloud) {
  device.insert(device.end(), cloud.begin(), cloud.end());
  std::stable_sort(device.begin(), device.end(),
                   [](const TimeSegment& a, const TimeSegment& b) { return a.start < b.start; });
  std::vector<TimeSegment> joined;
  for (const TimeSegment& piece : device) {
    if (joined.empty() || uint64_t(piece.start) > uint64_t(joined.back().end) + kListenJoinSeconds)
      joined.push_back(piece);
    else
      joined.back().end = std::max(joined.back().end, piece.end);
  }
  return joined;
}

// The pieces of `clip` that recorded video covers for more than 3 s, each
// with the seconds from the clip's start in its offset field.
void AppendCoveredPieces(const SdkTymbrAudioItem& clip, const std::vector<TimeSegment>& video,
                         std::vector<SdkTymbrAudioItem>* out) {
  const uint32_t clipStart = static_cast<uint32_t>(clip.start_time);
  const uint32_t clipEnd = static_cast<uint32_t>(clip.end_time);
  for (const TimeSegment& stretch : video) {
    if (!(stretch.end > clipStart && stretch.start < clipEnd)) continue;
    const uint32_t start = std::max(clipStart, stretch.start);
    const uint32_t end = std::min(clipEnd, stretch.end);
    if (end - start <= kListenJoinSeconds) continue;
    SdkTymbrAudioItem piece = clip;
    piece.start_time = static_cast<int32_t>(start);
    piece.end_time = static_cast<int32_t>(end);
    piece.file_size = static_cast<int32_t>(start - clipStart);
    out->push_back(piece);
  }
}

bool IsEmptyTymbrItem(const SdkTymbrAudioItem& item) { return item.id[0] == '\0'; }

}  // namespace

bool CReplayScaleUI::SyncTymbrRecords() {
  HubletMain* business = GetMainPtr();
  if (deviceSn_.empty() || audioState_ < 0 || !business) return false;
  std::vector<SdkTymbrAudioItem> clips;
  if (business->GetTymbrAudioData(deviceSn_.c_str(), centreTime_ - kListenHalfDay, centreTime_ + kListenHalfDay,
                                  &clips) < 1)
    return false;
  RecordSegmentInfo info;
  if (!LoadSegments(&info)) return false;
  std::vector<TimeSegment> video;
  if (sourceMode_ == kSourceAll && cloudState_ > 0 && deviceState_ > 0) {
    video = JoinedVideo(info.deviceSpans, info.cloudSpans);
  } else if ((sourceMode_ == kSourceAll || sourceMode_ == kSourceCloud) && cloudState_ > 0) {
    video = info.cloudSpans;
  } else if ((sourceMode_ == kSourceAll || sourceMode_ == kSourceDevice) && deviceState_ > 0) {
    video = info.deviceSpans;
  }
  if (video.empty()) return false;
  std::vector<SdkTymbrAudioItem> pieces;
  for (const SdkTymbrAudioItem& clip : clips) AppendCoveredPieces(clip, video, &pieces);
  GetTymbrCache().MergeAudio(deviceSn_, pieces);
  return true;
}

std::vector<TimeSegment> CReplayScaleUI::ListeningSegments() {
  std::vector<TimeSegment> segments;
  if (!SyncTymbrRecords()) return segments;
  std::vector<SdkTymbrAudioItem> clips;
  GetTymbrCache().GetAudio(deviceSn_, clips);
  for (const SdkTymbrAudioItem& clip : clips)
    segments.push_back(TimeSegment{static_cast<uint32_t>(clip.start_time), static_cast<uint32_t>(clip.end_time)});
  return segments;
}

SdkTymbrAudioItem CReplayScaleUI::SelectTymbrAudio(uint32_t t) {
  if (deviceSn_.empty() || audioState_ < 0) return SdkTymbrAudioItem{};
  currentAudio_ = audioChoice_ = SdkTymbrAudioItem{};
  std::vector<SdkTymbrAudioItem> clips;
  if (GetTymbrCache().GetAudioInRange(deviceSn_, clips, t + kListenJoinSeconds, t + kListenHalfDay) < 1)
    return SdkTymbrAudioItem{};
  SetCentreTime(t);
  const std::string remembered = GetTymbrCache().GetAudioDevice(deviceSn_);
  // A clip under t, or else the first ones that start after it.
  const uint32_t firstStart = static_cast<uint32_t>(clips.front().start_time);
  const SdkTymbrAudioItem* fallback = nullptr;
  const SdkTymbrAudioItem* winner = nullptr;
  for (const SdkTymbrAudioItem& clip : clips) {
    const uint32_t start = static_cast<uint32_t>(clip.start_time);
    if (firstStart > t ? start != firstStart : start > t) break;
    if (remembered.empty() || vexbase::FieldText(clip.audio_device_sn) == remembered) {
      winner = &clip;
      break;
    }
    if (!fallback) fallback = &clip;
  }
  if (!winner) winner = fallback;
  if (winner) currentAudio_ = audioChoice_ = *winner;
  return currentAudio_;
}

SdkTymbrAudioItem CReplayScaleUI::GetCurrentTymbrAudio(uint32_t t, std::vector<SdkTymbrAudioItem>* out) {
  std::vector<SdkTymbrAudioItem> own;
  std::vector<SdkTymbrAudioItem>& clips = out ? *out : own;
  if (deviceSn_.empty() || audioState_ < 0 || IsEmptyTymbrItem(currentAudio_)) return SdkTymbrAudioItem{};
  if (GetTymbrCache().GetAudioInRange(deviceSn_, clips, t + 2, t + 3) < 1) return SdkTymbrAudioItem{};
  return currentAudio_;
}

}  // namespace playback
