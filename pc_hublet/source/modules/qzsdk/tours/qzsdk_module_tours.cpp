// The layout tours: the rotate tour (state 4, timer 2985) moves the live
// page's windows through the channels of one tour group after the other;
// the in-group tour (state 3, timer 2986) starts its group again. A step
// never starts a player: it takes each window with a fresh record and asks
// for the channel's play token; the answer continues in StartPollPlay. The
// outgoing players keep their pictures until the tour-player cleanup.
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <string>

#include "hublet/wm_hub_ids.h"
#include "modules/qzsdk/play/play_request_access.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"
#include "tour_peers.h"
#include "tour_timers.h"

namespace {

constexpr int kLayoutTourTokenMode = 4;
constexpr int32_t kLayoutDefaultKeepSeconds = 20;
constexpr UINT kLayoutEmptyRetryMs = 50;
constexpr UINT kTourCleanupDelayMs = 5000;
constexpr int kMaxLayoutWindows = 25;
constexpr LPARAM kLayoutCountChanged = 255;
constexpr int kReuseReason = 2;

int32_t ChannelCountOf(const PollGroupInfo& group) { return static_cast<int32_t>(group.channels.size()); }

}  // namespace

// What the in-group tour does differently from the rotate tour.
struct CQzSdk::LayoutTour {
  const char* tag;
  int32_t state;
  UINT timerId;
  bool rotate;  // moves on to the next group, skipping unchosen ones
};

struct CQzSdk::TourTake {
  uint32_t window;
  int32_t index;  // of the channel in the group
  const PollGroupInfo* group;
  SdkChannelInfo channel;
  int32_t state;
  UINT timerId;
  int32_t keep;
};

ITourPeers& CQzSdk::TourPeers() { return tourPeers_ ? *tourPeers_ : ModuleSetTourPeers(); }

void CQzSdk::RegisterTourTimers() {
  RegisterEvent(TIMER_UPDATE_REMOTE_POLL, &CQzSdk::UpdateRemotePoll);
  RegisterEvent(TIMER_UPDATE_POLL_IN_GROUP, &CQzSdk::UpdatePollInGroup);
  RegisterEvent(TIMER_ROTATE_POLL, &CQzSdk::OnTourCleanupTimer);
}

int CQzSdk::UpdateRemotePoll(void*, void*) {
  QZSDK_LOG(Info, "[CQzSdk::UpdateRemotePoll]");
  tour_timer::Kill(TIMER_UPDATE_REMOTE_POLL);
  RotatePollState state = TourPeers().RotateState();
  StartRotatePoll(&state);
  return 1;
}

int CQzSdk::UpdatePollInGroup(void*, void*) {
  QZSDK_LOG(Info, "[CQzSdk::UpdatePollInGroup]");
  tour_timer::Kill(TIMER_UPDATE_POLL_IN_GROUP);
  CleanupTourPlayers(false);
  RotatePollState runtime = TourPeers().InGroupRuntime();
  StartPollInGroup(&runtime);
  return 1;
}

int CQzSdk::OnTourCleanupTimer(void*, void*) {
  CleanupTourPlayers(true);
  return 1;
}

void CQzSdk::CleanupTourPlayers(bool notify) {
  tour_timer::Kill(TIMER_ROTATE_POLL);
  for (uint32_t window : tourLists_.PollPlayWindows()) StopOtherWndPlayers(WindowHandle(window), notify);
}

int CQzSdk::StartRotatePoll(RotatePollState* state) {
  if (!state) return -1;
  return RunLayoutStep(*state, {"StartRotatePoll", em_RotateTour, TIMER_UPDATE_REMOTE_POLL, true});
}

int CQzSdk::StartPollInGroup(RotatePollState* state) {
  if (!state) return -1;
  return RunLayoutStep(*state, {"StartPollInGroup", em_GroupTour, TIMER_UPDATE_POLL_IN_GROUP, false});
}

bool CQzSdk::IsTourChannelOnline(const SdkPollChannel& channel, SdkChannelInfo* out) {
  SdkChannelInfo found{};
  if (!TourPeers().ChannelOf(channel, &found) || found.nChannelStatus == 0) return false;
  if (out) *out = found;
  return true;
}

int32_t CQzSdk::FirstOnlineChannel(const PollGroupInfo& group, int32_t from) {
  for (int32_t i = from < 0 ? 0 : from; i < ChannelCountOf(group); ++i) {
    if (IsTourChannelOnline(group.channels[static_cast<size_t>(i)], nullptr)) return i;
  }
  return -1;
}

// Where the step starts: the index (not yet taken modulo the list's
// length) of the group to show, with st's channel index set in it.
size_t CQzSdk::FindLayoutGroup(RotatePollState& st, const std::vector<PollGroupInfo>& groups, const LayoutTour& tour) {
  const size_t n = groups.size();
  size_t g = n;
  for (size_t i = 0; i < n; ++i) {
    if (groups[i].group_id == st.groupId) {
      g = i;
      break;
    }
  }
  const int32_t m = ChannelCountOf(groups[g % n]);
  if (m == 0 || st.index >= m) {
    if (tour.rotate) ++g;
    st.index = 0;
  }
  const PollGroupInfo& cur = groups[g % n];
  const bool chosen = !tour.rotate || TourPeers().IsPollChannel(cur.group_id);
  const int32_t start = chosen ? FirstOnlineChannel(cur, st.index) : -1;
  st.index = start >= 0 ? start : 0;
  if (start >= 0 || !tour.rotate) return g;
  for (size_t k = 1; k <= n; ++k) {
    const PollGroupInfo& next = groups[(g + k) % n];
    if (TourPeers().IsPollChannel(next.group_id) && FirstOnlineChannel(next, 0) >= 0) return g + k;
  }
  return g;
}

int CQzSdk::RunLayoutStep(RotatePollState& st, const LayoutTour& tour) {
  const std::vector<PollGroupInfo> groups = TourPeers().PollGroups();
  const size_t n = groups.size();
  if (n == 0) {
    QZSDK_LOG(Info, "[CQzSdk::%s] poll list is empty", tour.tag);
    return -1;
  }
  size_t g = FindLayoutGroup(st, groups, tour);
  const PollGroupInfo& cur = groups[g % n];
  st.prevGroupId = st.groupId = cur.group_id;
  const int32_t keep = cur.time_interval != 0 ? cur.time_interval : kLayoutDefaultKeepSeconds;
  const int visited = VisitLayoutWindows(st, cur, keep, tour);
  DropLayoutWindows(st, tour);
  if (visited > 0) {
    tour_timer::Set(tour.timerId, static_cast<UINT>(keep) * 1000);
    if (tour.rotate) {
      tour_timer::TellPollState(2, st.prevId != st.curId ? kLayoutCountChanged : visited);
    } else {
      tour_timer::TellPollState(1, kLayoutCountChanged);
    }
  } else {
    tour_timer::Set(tour.timerId, kLayoutEmptyRetryMs);
  }
  CleanupTourPlayers(false);
  tour_timer::Set(TIMER_ROTATE_POLL, kTourCleanupDelayMs);
  st.prevId = st.curId;
  if (st.index >= ChannelCountOf(cur)) {
    if (tour.rotate) ++g;
    st.groupId = groups[g % n].group_id;
    st.index = 0;
  }
  if (tour.rotate) {
    TourPeers().SetRotateState(st.groupId, st.index, 1);
  } else {
    TourPeers().SetInGroupRuntime(st);
  }
  return 0;
}

// Consecutive channels of the group to consecutive windows of the layout;
// the number of windows visited.
int CQzSdk::VisitLayoutWindows(RotatePollState& st, const PollGroupInfo& cur, int32_t keep, const LayoutTour& tour) {
  const int32_t m = ChannelCountOf(cur);
  int p = 0;
  for (; p < st.curId && p < kMaxLayoutWindows && st.ids[p] != 0; ++p) {
    const HWND window = WindowHandle(static_cast<uint32_t>(st.ids[p]));
    if (st.index >= m) {
      EmptyLayoutWindow(window, tour);
      continue;
    }
    PlayWndInfo record{};
    if (GetHwndPlayState(window, &record) == tour.state) {
      HandOverTourRecord(record);
      if (!tour.rotate) ReportPlayEnd(record);
    }
    int32_t taken = -1;
    SdkChannelInfo channel{};
    const bool chosen = !tour.rotate || TourPeers().IsPollChannel(cur.group_id);
    for (int32_t i = st.index; chosen && i < m; ++i) {
      const SdkPollChannel& entry = cur.channels[static_cast<size_t>(i)];
      if (IsTourChannelOnline(entry, &channel)) {
        taken = i;
        break;
      }
      SdkChannelInfo looked{};
      TourPeers().ChannelOf(entry, &looked);
      QZSDK_LOG(Info, "[CQzSdk::%s] device data error store_id(%d) deviceautoid(%d) channelid(%d) status(%d)",
                tour.tag, entry.store_id, entry.device_auto_id, entry.channel_id, looked.nChannelStatus);
    }
    if (taken < 0) {
      // A window handed over that gets no channel shows nothing any more:
      // the players the tour left in it stop.
      st.index = m;
      tourLists_.StopWindowStreams(WindowKey(window), PlayRecordOf(WindowKey(window)));
      continue;
    }
    st.index = taken + 1;
    TakeTourWindow({WindowKey(window), taken, &cur, channel, tour.state, tour.timerId, keep});
  }
  return p;
}

// Windows the page dropped from the layout since the previous step.
void CQzSdk::DropLayoutWindows(const RotatePollState& st, const LayoutTour& tour) {
  for (int p = st.curId; p < st.prevId && p < kMaxLayoutWindows && st.ids[p] != 0; ++p) {
    const HWND window = WindowHandle(static_cast<uint32_t>(st.ids[p]));
    const int32_t state = GetHwndPlayState(window, nullptr);
    if (state == tour.state) {
      LeaveTour(PlayRecordOf(WindowKey(window)));
    } else if (state != em_NoPlay) {
      StopPlayerWindow(window, 0);
    }
  }
}

// A window the step has no channel for: a tour window leaves the tour,
// another play stops; the in-group tour also forgets its tour players.
void CQzSdk::EmptyLayoutWindow(HWND window, const LayoutTour& tour) {
  PlayWndInfo record{};
  const int32_t state = GetHwndPlayState(window, &record);
  if (state == tour.state) {
    LeaveTour(record);
  } else if (state != em_NoPlay) {
    StopPlayerWindow(window, 0);
  }
  if (tour.rotate) return;
  record.hWnd = WindowKey(window);
  tourLists_.StopWindowStreams(record.hWnd, PlayRecordOf(record.hWnd));
}

// An ordinary play that the tour takes the window from is stopped first,
// so no player runs on behind the tour's.
void CQzSdk::TakeTourWindow(const TourTake& take) {
  const std::string groupName = vexbase::FieldText(take.group->group_name);
  const int32_t shown = registry_->GetPlayWndState(take.window);
  if (shown != em_NoPlay && shown != em_GroupTour && shown != em_RotateTour)
    StopPlayerWindow(WindowHandle(take.window), kReuseReason);
  PlayWndInfo record{};
  record.hWnd = take.window;
  record.emState = take.state;
  record.dwIndex = take.index;
  record.nTimerID = static_cast<int32_t>(take.timerId);
  record.nMute = 1;
  record.nVolume = -1;
  vexbase::CopyToField(groupName, record.achGroupName, sizeof(record.achGroupName));
  record.nKeepTime = take.keep;
  record.nDeviceType = take.channel.nDeviceTypeId;
  registry_->RemovePlayWnd(take.window);
  registry_->AddPlayWnd(record);
  PlayRequest request{};
  play_request::SetWindow(request, take.window);
  play_request::SetTourIndex(request, take.index);
  play_request::SetUserValue(request, take.keep);
  play_request::SetTourText(request, groupName);
  request.stChannel = take.channel;
  registry_->SetWindowRequests(take.window, {request});
  TourPeers().AskToken(request, kLayoutTourTokenMode);
}

// The outgoing player is not stopped: the cleanup stops it once the window
// shows another channel.
void CQzSdk::HandOverTourRecord(PlayWndInfo record) {
  registry_->RemovePlayWnd(record.hWnd);
  record.nPaused = 0;
  PostWorkerRecord(kWorkerDeleteRecords, record);
}

// The player is stopped here, so the tour players forget it rather than
// stop it a second time.
void CQzSdk::LeaveTour(const PlayWndInfo& record) {
  ReportPlayEnd(record);
  StopNativePlayer(record, 2);
  tourLists_.ForgetPollPlay(record);
  HandOverTourRecord(record);
  Notify(WM_HUB_PLAY_STOPPED, record, 0);
}
