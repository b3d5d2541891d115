// In-store listening clips with the video: playing a clip's sound in a
// cell, the bar of the clips around the play time, and chaining the next
// clip when one runs out.
#include <apigate/tymbr_api.h>
#include <hublet/audio_list_item.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/win32/windows.h>

#include <cstdio>
#include <string>

#include "ui/controls/replay_scale_ui.h"
#include "playback/calendar_strip.h"
#include "playback/tymbr_cache.h"
#include "playback/page/video_replay_page.h"
#include "video/cells/replay_wnd_ui.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// Plays the sound of audio clips along with a cell's video and carries it on from clip to clip.
// ShowTymbrBar asks the cell's timeline for the clips around the play time and builds an item for
// each; a click on an item's button pauses, resumes or starts a clip through PlayTymbrClip. When a
// clip's sound runs out, OnHlsNoFrame picks the follower, queues it in the player and stores it as
// the timeline's audio choice, which OnReplayLoading later makes the current audio.
// TakeUpAwaitedClip starts the sound late, once the lists it needs have come in.
constexpr uint32_t kListeningJoinSeconds = 3;
// Twelve hours in seconds: how far past the end of a clip OnHlsNoFrame looks for a follower.
constexpr uint32_t kListeningHalfDay = 43200;
constexpr DWORD kListeningOrange = 0xFFFF860D;
// The tag on a button decides what a click does: 1 pauses, 2 resumes, and any other value starts
// the button's own clip. The item around the button uses the value 1 too, to mark the playing
// clip.
constexpr UINT_PTR kListeningButtonPlaying = 1;
constexpr UINT_PTR kListeningButtonPaused = 2;
constexpr size_t kListeningIdBytes = 127;

// An id that starts with a zero byte stands for "no clip"; a value-initialised item is such a
// clip, and NextTymbrClip returns one when nothing follows.
bool ListeningEmpty(const SdkTymbrAudioItem& clip) { return clip.id[0] == 0; }

std::wstring ListeningClock(int64_t t) {
  LocalSystemTime local{};
  UnixTimeToLocalTime(t, &local);
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%02d:%02d:%02d", local.wHour, local.wMinute, local.wSecond);
  return text;
}

// The sizes add up: 100 wide less two insets of 8 leaves the 84 of the alias, and 8 + 34 + 4 + 16
// + 8 gives the height of 70. The item comes back without a parent, so the caller has to add it to
// the bar.
DirectUICore::CContainerUI* MakeListeningItem(const SdkTymbrAudioItem& clip, bool playing) {
  auto* item = new DirectUICore::CVerticalLayoutUI();
  item->SetName(L"vtTymbrItem");
  item->SetMouseEnabled(true);
  item->SetFixedWidth(100);
  item->SetFixedHeight(70);
  item->SetBorderSize(1);
  item->SetBorderRound(SIZE{4, 4});
  item->SetInset(RECT{8, 8, 8, 8});
  item->SetChildPadding(4);
  item->SetBkColor(playing ? 0xFFFFF5FC : 0xFFFFFFFF);
  item->SetBorderColor(playing ? kListeningOrange : 0xFFE2E2E2);
  // MarkPlayingTymbrItems finds the playing item by this tag, not by its colours.
  if (playing) item->SetTag(1);
  auto* alias = new DirectUICore::CLabelUI();
  alias->SetText(vexbase::Utf8ToWide(vexbase::FieldText(clip.alias)));
  alias->SetFont(2);
  alias->SetFixedWidth(84);
  alias->SetFixedHeight(34);
  alias->SetTextColor(playing ? kListeningOrange : 0xFF525252);
  item->Add(alias);
  auto* row = new DirectUICore::CHorizontalLayoutUI();
  row->SetFixedHeight(16);
  auto* start = new DirectUICore::CLabelUI();
  start->SetFixedWidth(66);
  start->SetFixedHeight(16);
  start->SetFont(2);
  start->SetTextColor(playing ? kListeningOrange : 0xFF999999);
  // TymbrClipFrom raises start_time and file_size by the same number of seconds, so the difference
  // is the clip's own start even after a cut: 1000 cut to 1030 gives 1030 - 30 = 1000.
  start->SetText(ListeningClock(static_cast<int64_t>(clip.start_time) - clip.file_size));
  row->Add(start);
  auto* button = new DirectUICore::CButtonUI();
  button->SetName(CVideoReplayPage::kTymbrAudioButton);
  button->SetFixedWidth(16);
  button->SetFixedHeight(16);
  // The id travels with the button, and OnTymbrAudioButton uses it to find the clip again in a
  // fresh list.
  button->SetUserData(vexbase::Utf8ToWide(vexbase::FieldText(clip.id)));
  button->SetBkImage(playing ? L"file='tymbrAudioPause.png'" : L"file='tymbrAudioStart.png'");
  if (playing) button->SetTag(1);
  button->SetVisible(playing);
  row->Add(button);
  item->Add(row);
  return item;
}

}  // namespace

// One item needs 20 + 100 + 20 = 140 pixels and each further one 112 more, up to 476 for four.
// From five clips on the size stays at 496 by 128. Zero would also land there, but ShowTymbrBar
// returns before asking for it.
CVideoReplayPage::TymbrBarLook CVideoReplayPage::TymbrBarLookFor(size_t clips) {
  switch (clips) {
    case 1: return {140, 110, L"bk_140_110.png"};
    case 2: return {252, 110, L"bk_252_110.png"};
    case 3: return {364, 110, L"bk_364_110.png"};
    case 4: return {476, 110, L"bk_476_110.png"};
    default: return {496, 128, L"bk_496_128.png"};
  }
}

// Prefers the first clip of the same audio device, so that the sound stays with one source, but
// not at the price of a long gap: otherwise the front of the list wins. An empty list gives an
// empty clip.
SdkTymbrAudioItem CVideoReplayPage::NextTymbrClip(const SdkTymbrAudioItem& current,
                                                  const std::vector<SdkTymbrAudioItem>& after) {
  if (after.empty()) return SdkTymbrAudioItem{};
  const std::string device = vexbase::FieldText(current.audio_device_sn);
  const SdkTymbrAudioItem* sameDevice = nullptr;
  for (const SdkTymbrAudioItem& clip : after) {
    if (vexbase::FieldText(clip.audio_device_sn) == device) {
      sameDevice = &clip;
      break;
    }
  }
  const SdkTymbrAudioItem& first = after.front();
  const int64_t end = current.end_time;
  // With an end of 1000, a same-device clip starting at 1002 is taken whatever comes first. One
  // starting at 1005 loses to a front clip starting at 1003, as it neither joins within 3 seconds
  // nor starts as early.
  if (sameDevice && !ListeningEmpty(*sameDevice) &&
      (sameDevice->start_time < end + kListeningJoinSeconds || sameDevice->start_time <= first.start_time)) {
    return *sameDevice;
  }
  return first;
}

// Cuts off the part of a clip before t: for a start of 1000 and t of 1030, start_time becomes 1030
// and file_size grows by 30. A clip that starts at t or later comes back unchanged.
SdkTymbrAudioItem CVideoReplayPage::TymbrClipFrom(const SdkTymbrAudioItem& clip, uint32_t t) {
  SdkTymbrAudioItem queued = clip;
  if (static_cast<int64_t>(t) > queued.start_time) {
    queued.file_size += static_cast<int32_t>(t - static_cast<uint32_t>(queued.start_time));
    queued.start_time = static_cast<int32_t>(t);
  }
  return queued;
}

// Returns 0 with nothing started when the clip is empty or the device list does not know `key`,
// the camera's serial. The device record is fetched only for that test. Otherwise the result is
// that of StartAudioWindow.
int CVideoReplayPage::PlayTymbrClip(const SdkTymbrAudioItem& clip, const std::string& key, uint32_t t, HWND window,
                                    int mode) {
  HubletDevice* devices = GetDevicePtr();
  HubletQzSdk* player = GetQzSdkPtr();
  SdkChannelInfo device{};
  if (!devices || !player || ListeningEmpty(clip) || devices->GetDeviceInfoBySn(key.c_str(), &device) == 0) return 0;
  GetTymbrCache().SetAudioDevice(vexbase::FieldText(clip.achQueryKey), vexbase::FieldText(clip.audio_device_sn));
  PlayWndInfo record{};
  player->GetHwndPlayState(window, &record);
  ReplayWndList* list = ReplayWndList::GetInstance();
  // listeningWindow is one slot shared by the cells, so this line clears it only if this window
  // holds it; another cell's claim stays.
  if (record.emState == em_RVC && list->listeningWindow == window) list->listeningWindow = nullptr;
  if (record.emState >= em_Playback) list->listeningWindow = window;
  const SdkAudioListItem item{clip};
  return player->StartAudioWindow(key.c_str(), window, static_cast<int64_t>(t), mode, &item);
}

// Every return comes before the bar is touched, so a record without a clip at its play time leaves
// a bar that is already showing as it was.
void CVideoReplayPage::ShowTymbrBar(const PlayWndInfo& record) {
  CReplayWndUI* cell = CellOfWindow(VexHandleFromValue(record.hWnd));
  playback::CReplayScaleUI* scale = cell ? Scale(cell->cellIndex) : nullptr;
  if (!scale || !pListenBar) return;
  std::vector<SdkTymbrAudioItem> clips;
  const SdkTymbrAudioItem playing = scale->GetCurrentTymbrAudio(static_cast<uint32_t>(record.llPlayTime), &clips);
  if (ListeningEmpty(playing) || clips.empty()) return;
  pListenBar->RemoveAll();
  // The timer is stopped before the rebuild and started again only once the bar is in place, so
  // that each showing gets the whole of kListenBarMs.
  StopTimer(kTimerListenBar);
  const std::string playingId = vexbase::FieldText(playing.id);
  for (const SdkTymbrAudioItem& clip : clips) pListenBar->Add(MakeListeningItem(clip, vexbase::FieldText(clip.id) == playingId));
  const TymbrBarLook look = TymbrBarLookFor(clips.size());
  pListenBar->SetFixedWidth(look.width);
  pListenBar->SetFixedHeight(look.height);
  // Above four clips the insets leave 496 - 20 - 12 = 464 pixels, less than the 500 that five
  // items take up by themselves.
  pListenBar->SetInset(clips.size() > 4 ? RECT{20, 18, 12, 22} : RECT{20, 18, 20, 22});
  pListenBar->SetBkImage(std::wstring(L"file='") + look.image + L"'");
  const RECT& timeline = scale->GetPos();
  // The bar is centred on the timeline and its bottom edge lies at half the timeline's height. For
  // a timeline from 100 to 1100 and a width of 252, left is (1200 - 252) / 2 = 474.
  const int left = (timeline.left + timeline.right - look.width) / 2;
  const int bottom = (timeline.top + timeline.bottom) / 2;
  pListenBar->SetFloat(true);
  pListenBar->SetPos(RECT{left, bottom - look.height, left + look.width, bottom});
  pListenBar->SetVisible(true);
  StartTimer(kTimerListenBar, kListenBarMs);
}

// The button of the bar's playing item pauses and resumes the sound with
// the video; the button of another item plays that clip from the play time.
void CVideoReplayPage::OnTymbrAudioButton(DirectUICore::TNotifyUI& msg) {
  auto* button = dynamic_cast<DirectUICore::CButtonUI*>(msg.sender);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!button || !player || !pCurCell || !pListenBar) return;
  PlayWndInfo record{};
  player->GetHwndPlayState(pCurCell->GetHWND(), &record);
  if (record.nAudioState == 0 || record.emState != em_Playback) return;
  playback::CReplayScaleUI* scale = Scale(pCurCell->cellIndex);
  if (!scale) return;
  std::vector<SdkTymbrAudioItem> clips;
  const uint32_t t = static_cast<uint32_t>(record.llPlayTime);
  // The clips are fetched anew for the present play time, so they can differ from the ones the bar
  // was built with; an id that is gone ends the click below without effect.
  if (ListeningEmpty(scale->GetCurrentTymbrAudio(t, &clips))) return;
  const UINT_PTR tag = button->GetTag();
  if (tag == kListeningButtonPlaying || tag == kListeningButtonPaused) {
    const bool pause = tag == kListeningButtonPlaying;
    // In synchronous playback the targets are the cells of the whole group, so the pictures stop
    // and go on together with the sound.
    for (CReplayWndUI* cell : ControlTargets()) player->SetPausePlay(cell->GetHWND(), pause, 0);
    MarkPlayingTymbrItems(pause ? kListeningButtonPaused : kListeningButtonPlaying,
                          pause ? L"file='tymbrAudioStart.png'" : L"file='tymbrAudioPause.png'", true);
    return;
  }
  const std::string id = vexbase::WideToUtf8(button->GetUserData()).substr(0, kListeningIdBytes);
  const SdkTymbrAudioItem* chosen = nullptr;
  for (const SdkTymbrAudioItem& clip : clips) {
    // The loop runs on after a match, so with equal ids the last clip counts.
    if (vexbase::FieldText(clip.id) == id) chosen = &clip;
  }
  if (!chosen) return;
  const SdkTymbrAudioItem clip = *chosen;
  PlayTymbrClip(clip, vexbase::FieldText(record.achDeviceSn), t, pCurCell->GetHWND(), SourceOfButton());
  MarkPlayingTymbrItems(0, L"file='tymbrAudioStart.png'", false);
  // Both values are set, as OnReplayLoading copies the choice over the current audio and would
  // otherwise bring back the earlier clip.
  scale->SetCurrentAudio(clip);
  scale->SetAudioChoice(clip);
  scale->SetDayTime(t);
  LocalSystemTime date{};
  UnixTimeToLocalTime(t, &date);
  ShowCalendarDate(date, false);
  if (pScaleBody) pScaleBody->Invalidate();
}

// The buttons of the bar's items marked playing (tag 1) take `tag` and
// `image`; an item that no longer plays also turns white.
void CVideoReplayPage::MarkPlayingTymbrItems(UINT_PTR tag, const wchar_t* image, bool visible) {
  for (int i = 0; i < pListenBar->GetCount(); ++i) {
    auto* item = dynamic_cast<DirectUICore::CContainerUI*>(pListenBar->GetItemAt(i));
    // Only the button's tag changes below. The item keeps its 1, which is why the click that
    // resumes still finds the item that was paused.
    if (!item || item->GetTag() != kListeningButtonPlaying) continue;
    if (!visible) item->SetBkColor(0xFFFFFFFF);
    for (int k = 0; k < item->GetCount(); ++k) {
      // MakeListeningItem puts the button two levels down, inside the row; a child that is not a
      // container gives a null row and its inner loop does not run.
      auto* row = dynamic_cast<DirectUICore::CContainerUI*>(item->GetItemAt(k));
      for (int j = 0; row && j < row->GetCount(); ++j) {
        auto* button = dynamic_cast<DirectUICore::CButtonUI*>(row->GetItemAt(j));
        if (!button || button->GetName() != kTymbrAudioButton) continue;
        button->SetTag(tag);
        button->SetBkImage(image);
        button->SetVisible(visible);
      }
    }
  }
}

// The sound of the current clip ran out: the next clip follows. A clip
// whose sound could not be had did not run out: the clip after it would
// sound over the picture of the failed clip's time.
LRESULT CVideoReplayPage::OnHlsNoFrame(WPARAM wParam, LPARAM lParam, bool& handled) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  CReplayWndUI* cell = CellOfWindow(window);
  if (!cell) return 0;
  handled = true;
  if (lParam == kHlsNoFrameSourceFailed) return 0;
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  if (!scale || scale->GetDeviceSn().empty() || scale->GetAudioState() < 0) return 0;
  const SdkTymbrAudioItem current = scale->GetCurrentAudio();
  if (ListeningEmpty(current)) return 0;
  const uint32_t end = static_cast<uint32_t>(current.end_time);
  std::vector<SdkTymbrAudioItem> after;
  // For an end of 1000 the range is 1003 to 44200. A count below 1 ends the chain here.
  if (GetTymbrCache().GetAudioInRange(scale->GetDeviceSn(), after, end + kListeningJoinSeconds, end + kListeningHalfDay) < 1) {
    return 0;
  }
  const SdkTymbrAudioItem chosen = NextTymbrClip(current, after);
  // The timeline keeps the clip uncut, with its own start, while the player gets the part from
  // `end` on, so that an overlapping follower does not repeat what was already heard.
  scale->SetAudioChoice(chosen);
  const SdkTymbrAudioItem queued = TymbrClipFrom(chosen, end);
  if (end != 0) {
    const SdkAudioListItem item{queued};
    if (HubletQzSdk* player = GetQzSdkPtr()) player->AppendAudioPlay(window, &item);
  }
  return 0;
}

// Each list that comes in may be the last the clip at the play time
// needed: the clip's sound is handed over with the video from there.
void CVideoReplayPage::TakeUpAwaitedClip(CReplayWndUI* cell) {
  // A reference into the page's array: the flag stays set through every early return, so the next
  // list to arrive tries again.
  bool& awaited = clipAwaited[cell->cellIndex];
  playback::CReplayScaleUI* scale = Scale(cell->cellIndex);
  HubletQzSdk* player = GetQzSdkPtr();
  if (!awaited || Synchronous() || !scale || !player) return;
  PlayWndInfo record{};
  player->GetHwndPlayState(cell->GetHWND(), &record);
  if (record.emState != em_Playback || record.llPlayTime <= 0) return;
  const uint32_t t = static_cast<uint32_t>(record.llPlayTime);
  if (!cell->ListsCover(t) || !scale->SyncTymbrRecords()) return;
  const int mode = scale->GetSourceMode();
  // The time found can lie after t, where the next record begins; 0 means there is none. Clip and
  // start both use the time found, which keeps sound and picture together.
  const uint32_t clipTime = scale->FindPlayableTime(t, mode);
  if (clipTime == 0) return;
  const SdkTymbrAudioItem clip = scale->SelectTymbrAudio(clipTime);
  if (ListeningEmpty(clip)) return;
  // Cleared before the start, whose result is not looked at, so a start that fails is not tried
  // again with the next list.
  awaited = false;
  PlayTymbrClip(clip, scale->GetDeviceSn(), clipTime, cell->GetHWND(), mode);
}

// The choice was stored earlier, when the next clip was queued or a clip was clicked; it becomes
// the current audio only when the player reports loading for the window.
LRESULT CVideoReplayPage::OnReplayLoading(WPARAM wParam, LPARAM, bool& handled) {
  CReplayWndUI* cell = CellOfWindow(reinterpret_cast<HWND>(wParam));
  if (!cell) return 0;
  handled = true;
  if (playback::CReplayScaleUI* scale = Scale(cell->cellIndex)) scale->SetCurrentAudio(scale->GetAudioChoice());
  return 0;
}
