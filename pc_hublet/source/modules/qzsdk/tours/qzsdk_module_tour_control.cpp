// Group tours (one window cycling through a page's channel list with a
// step timer of its own, ids from 2993, never reused) and the controls all
// tours share: pause and resume, next step, stop, stop all. A step parks
// the outgoing record; timer 2988 stops parked players 5 seconds on.
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <string>

#include "hublet/poll_play_item.h"
#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/play/play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "tour_peers.h"
#include "tour_timers.h"

namespace {

constexpr int kGroupTourTokenMode = 3;
constexpr int kRotatePollType = 4;
constexpr int kGroupTourPollMode = 3;
constexpr int kLowestGroupTourTimerId = 2992;
// How long a tour waits for the token answer. If nothing sets the timer anew in that time, it
// fires and the tour steps on to the next channel.
constexpr UINT kGroupTourTokenWaitMs = 12000;
constexpr UINT kParkedPruneMs = 1000;
// A channel without a keep time of its own gets this value when the tour starts and the next one
// on later steps.
constexpr int32_t kGroupTourFirstKeepSeconds = 20;
constexpr int32_t kGroupTourKeepSeconds = 30;
constexpr int32_t kResumeDefaultKeepSeconds = 20;

// One counter for the process: a stopped window's id is never handed out
// again, so its late timer message finds no record.
int g_nextGroupTourTimerId = CQzSdk::kFirstGroupTourTimerId;

// Zero and negative times fall back to the default: 15 gives 15000 ms, 0 gives 20000 ms.
UINT KeepMs(int32_t keepSeconds) {
  return static_cast<UINT>(keepSeconds > 0 ? keepSeconds : kResumeDefaultKeepSeconds) * 1000;
}

bool IsTourWindowState(int32_t state) { return state == em_GroupTour || state == em_RotateTour; }

}  // namespace

int CQzSdk::AddTourWindowRecord(PlayWndInfo record) { return tourLists_.AddPollPlay(record); }

void CQzSdk::StopTourWindowPlayers(PlayWndInfo record) { tourLists_.StopOtherPollPlays(record); }

void CQzSdk::ParkPlayer(HWND window, PlayWndInfo record) { tourLists_.TouchRecentPlay(WindowKey(window), record); }

bool CQzSdk::PruneParkedPlayers(HWND window) { return tourLists_.ExpireRecentPlays(WindowKey(window)); }

void CQzSdk::StopEveryTourPlayer() {
  // Gathers the windows of both lists before anything is stopped. A window found in both is
  // visited twice.
  std::vector<uint32_t> windows = tourLists_.PollPlayWindows();
  for (uint32_t window : tourLists_.RecentPlayWindows()) windows.push_back(window);
  for (uint32_t window : windows) tourLists_.StopWindowStreams(window, PlayRecordOf(window));
}

void CQzSdk::KillTourTimers() {
  for (UINT id : {TIMER_UPDATE_REMOTE_POLL, TIMER_UPDATE_POLL_IN_GROUP, TIMER_ROTATE_POLL}) tour_timer::Kill(id);
  // Group tour timers are known only through the play records, so this has to run while the
  // records still exist. Layout tour records carry ids below the first group tour id and are
  // passed over, their timers being killed above.
  for (const PlayWndInfo& record : registry_->GetPlayWnds()) {
    if (record.nTimerID >= kFirstGroupTourTimerId) tour_timer::Kill(static_cast<UINT>(record.nTimerID));
  }
}

int CQzSdk::StartPlayWindows(const PollPlayMap* entries) {
  if (!entries) return 0;
  for (const auto& [window, item] : entries->entries) {
    StartPlayWindow(vexbase::FieldText(item.achDeviceSn).c_str(), window, 1, 0, 0);
  }
  return 0;
}

// Builds the window's channel list, stores it and asks for the token of the first online channel;
// no player is started here. Gives -1 for a null window, for one already on tour, and when no
// listed channel is both known and online. An ordinary play is stopped before the list is
// examined, so it is gone even when the result is -1.
int CQzSdk::StartGroupPoll(HWND window, const std::vector<PollPlayItem>* items) {
  PlayWndInfo shown{};
  const int32_t state = GetHwndPlayState(window, &shown);
  const size_t count = items ? items->size() : 0;
  QZSDK_LOG(Info, "[CQzSdk::StartGroupPoll] emState=%d, hWnd=%u, size=%zu", state, WindowKey(window), count);
  if (!window || IsTourWindowState(state)) return -1;
  if (state != em_NoPlay) StopPlayerWindow(window, 0);
  std::vector<PlayRequest> requests;
  int first = -1;
  for (size_t i = 0; i < count; ++i) {
    const PollPlayItem& item = (*items)[i];
    SdkChannelInfo channel{};
    if (!TourPeers().ChannelBySerial(vexbase::FieldText(item.achDeviceSn).c_str(), &channel)) continue;
    // Counts positions in requests, not in items, because unknown serials are left out. With items
    // unknown, offline, online, the list holds two requests and first is 1, not 2.
    if (first < 0 && channel.nChannelStatus == 1) first = static_cast<int>(requests.size());
    PlayRequest request{};
    play_request::SetWindow(request, WindowKey(window));
    request.stChannel = channel;
    play_request::SetTourText(request, vexbase::FieldText(item.achGroupName));
    // The keep time travels in the request's user value, where StepGroupTour reads it again on
    // each step.
    play_request::SetUserValue(request, item.nKeepTime);
    requests.push_back(request);
  }
  if (requests.empty() || first < 0) return -1;
  registry_->SetWindowRequests(WindowKey(window), requests);
  // A copy gets the tour index; the stored requests stay without one, and each step sets it on its
  // own copy.
  PlayRequest request = requests[static_cast<size_t>(first)];
  play_request::SetTourIndex(request, first);
  PlayWndInfo record{};
  record.hWnd = WindowKey(window);
  record.emState = em_GroupTour;
  record.dwIndex = first;
  // Moving the counter on also widens the id range that OnEvent accepts, so the new timer is
  // recognised.
  record.nTimerID = g_nextGroupTourTimerId++;
  vexbase::CopyToField(play_request::TourText(request), record.achGroupName, sizeof(record.achGroupName));
  const int32_t keep = play_request::UserValue(request);
  record.nKeepTime = keep != 0 ? keep : kGroupTourFirstKeepSeconds;
  record.nDeviceType = request.stChannel.nDeviceTypeId;
  record.nMute = 1;
  record.nVolume = -1;
  // The record and the event must both be in place before the timer runs: OnEvent asks for the
  // event, and the step finds its window by the timer id in the record.
  registry_->AddPlayWnd(record);
  RegisterEvent(record.nTimerID, &CQzSdk::OnGroupTourTimerEvent);
  tour_timer::TellPollState(1, 0);
  TourPeers().AskToken(request, kGroupTourTokenMode);
  tour_timer::Set(static_cast<UINT>(record.nTimerID), kGroupTourTokenWaitMs);
  ParkPlayer(window, record);
  tour_timer::Set(TIMER_GROUP_POLL, kParkedPruneMs);
  return 0;
}

int CQzSdk::OnEvent(int eventId, void* data, void* extra) {
  // The upper end is exclusive: if the first id is 2993 and two tours were started, 2993 and 2994
  // pass and 2995 goes to the base class.
  const bool groupTourTimer = eventId >= kFirstGroupTourTimerId && eventId < g_nextGroupTourTimerId;
  if (groupTourTimer && HasEvent(eventId)) {
    OnTimer(eventId, 0);
    return 1;
  }
  return CDispEvent::OnEvent(eventId, data, extra);
}

// Never reached: OnEvent runs the step with the timer's id instead.
int CQzSdk::OnGroupTourTimerEvent(void*, void*) { return 1; }

void CQzSdk::OnTimer(int timerId, int) {
  if (timerId < kLowestGroupTourTimerId) return;
  StepGroupTour(timerId);
}

// An offline channel is skipped at once, for at most one pass around the
// list: when every device is offline the window waits for its next step.
void CQzSdk::StepGroupTour(int timerId) {
  for (size_t tried = 0;; ++tried) {
    // Set again only on the two exits that have a channel to wait for, so a tour whose record or
    // request list is gone comes to rest.
    tour_timer::Kill(static_cast<UINT>(timerId));
    QZSDK_LOG(Info, "[CQzSdk::OnTimer] uTimerID=%d", timerId);
    std::optional<PlayWndInfo> found;
    for (const PlayWndInfo& kept : registry_->GetPlayWnds()) {
      if (kept.nTimerID == timerId) {
        found = kept;
        break;
      }
    }
    if (!found) return;
    const PlayWndInfo outgoing = *found;
    const std::vector<PlayRequest> requests = registry_->GetWindowRequests(outgoing.hWnd);
    QZSDK_LOG(Info, "[CQzSdk::OnTimer](stopplay) achDeviceId=%.64s, achGroupName=%.512s, dwIndex=%d, nKeepTime=%d, nTimerID=%d",
              outgoing.achDeviceId, outgoing.achGroupName, outgoing.dwIndex, outgoing.nKeepTime, outgoing.nTimerID);
    // On a repeated pass the outgoing record is the one just stored for the offline channel, so
    // skipped channels are reported and posted too.
    ReportPlayEnd(outgoing);
    PostWorkerRecord(kWorkerDeleteRecords, outgoing);
    if (requests.empty()) return;
    // Wraps at the end: with three requests, index 2 is followed by 0. A list of one returns to
    // the same channel.
    const size_t next = static_cast<size_t>(outgoing.dwIndex + 1) % requests.size();
    PlayRequest request = requests[next];
    play_request::SetTourIndex(request, static_cast<int32_t>(next));
    // Starting from the outgoing record carries over the window, state, group name and timer id,
    // so the tour keeps its timer for life.
    PlayWndInfo record = outgoing;
    record.dwIndex = static_cast<int32_t>(next);
    record.nMute = 1;
    const int32_t keep = play_request::UserValue(request);
    record.nKeepTime = keep != 0 ? keep : kGroupTourKeepSeconds;
    record.nDeviceType = request.stChannel.nDeviceTypeId;
    record.nPosition = 0;
    // Stored before the online test, because the next pass reads its position from the registry.
    // Otherwise it would try the same offline channel again.
    registry_->UpdatePlayWnd(record);
    if (!TourPeers().IsOnlineBySerial(play_request::DeviceSerial(request))) {
      // With three requests the passes 0 and 1 go on and pass 2 waits, so each channel is tested
      // once and the index is back where it began.
      if (tried + 1 < requests.size()) continue;
      tour_timer::Set(static_cast<UINT>(timerId), kGroupTourTokenWaitMs);
      return;
    }
    TourPeers().AskToken(request, record.emState);
    ParkPlayer(WindowHandle(record.hWnd), record);
    tour_timer::Set(static_cast<UINT>(timerId), kGroupTourTokenWaitMs);
    return;
  }
}

// The poll type selects the rotation; otherwise poll mode 3 covers every group tour window and
// ignores the window given, and other modes touch only that window. Resuming starts the full keep
// time again, not what was left of it.
int CQzSdk::PausePoll(int pollType, bool pause, HWND window) {
  const int32_t paused = pause ? 1 : 0;
  if (pollType == kRotatePollType) {
    const int32_t keep = registry_->GetRotateKeepTime();
    registry_->SetRotatePaused(paused);
    if (pause) {
      tour_timer::Kill(TIMER_UPDATE_REMOTE_POLL);
    } else {
      tour_timer::Set(TIMER_UPDATE_REMOTE_POLL, KeepMs(keep));
    }
  } else if (pollMode_ == kGroupTourPollMode) {
    registry_->SetGroupPaused(paused);
    for (uint32_t tourWindow : registry_->GetGroupTourWnds()) {
      const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(tourWindow);
      if (!record || record->nTimerID == 0) continue;
      if (pause) {
        tour_timer::Kill(static_cast<UINT>(record->nTimerID));
      } else {
        tour_timer::Set(static_cast<UINT>(record->nTimerID), KeepMs(record->nKeepTime));
      }
    }
  } else {
    const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
    // The in-group layout tour also gives its records this state, with one timer for all its
    // windows, so pausing one of them holds the whole layout.
    if (record && record->emState == em_GroupTour && record->nTimerID != 0) {
      registry_->SetGroupPaused(paused);
      if (pause) {
        tour_timer::Kill(static_cast<UINT>(record->nTimerID));
      } else {
        tour_timer::Set(static_cast<UINT>(record->nTimerID), KeepMs(record->nKeepTime));
      }
    }
  }
  tour_timer::TellPollState(3, paused);
  return 0;
}

// Runs the step directly through the timer's own handler. The handler kills the pending timer
// first, so the old countdown does not add a second step.
int CQzSdk::NextPoll(int pollType, HWND window) {
  if (pollType == kRotatePollType) {
    UpdateRemotePoll(nullptr, nullptr);
    return 0;
  }
  if (pollMode_ == kGroupTourPollMode) {
    const std::optional<PlayWndInfo> record = registry_->FindPlayWnd(WindowKey(window));
    if (!record || record->nTimerID == 0) return -1;
    OnTimer(record->nTimerID, 0);
    return 0;
  }
  // The in-group tour moves as a whole, so the window is not used here.
  UpdatePollInGroup(nullptr, nullptr);
  return 0;
}

// Ending the rotation stops every window that keeps a request list, tour
// or not; a single window is stopped whatever it shows.
int CQzSdk::StopPoll(int pollType, HWND window) {
  if (pollType == kRotatePollType) {
    for (const auto& entry : registry_->CopyWindowRequests()) StopPlayerWindow(WindowHandle(entry.first), 0);
    tour_timer::Kill(TIMER_UPDATE_REMOTE_POLL);
    return 0;
  }
  if (!window) return -1;
  return StopPlayerWindow(window, 0);
}

int CQzSdk::StopAllPoll() {
  // The rotation branch also reaches group tours, since StartGroupPoll stores a request list for
  // its window. It returns before the null window would be refused.
  StopPoll(kRotatePollType, nullptr);
  return 0;
}
