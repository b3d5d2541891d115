// The controller's tour starts and stops on the live grid: the rotate tour
// over all tour groups, the tour inside one group across the grid, a group
// tour inside one cell, the restore of the saved cell tours and stopping.
#include <apigate/device_group_records.h>
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <hublet/poll_play_item.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <algorithm>
#include <cstring>

#include "base/stores/device_file.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/notify_boxes.h"
#include "base/wm_ui_ids.h"
#include "ui/lang_text.h"
#include "video/video_play_controller.h"

namespace {

HWND TourMainWindow() {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

// With show false nothing is displayed, which lets a caller run the same checks silently.
void TourNotice(const char* key, bool show = true) {
  if (show) ShowNotifyMsg(LangText(key), TourMainWindow());
}

std::vector<PollGroupInfo> TourServiceGroups() {
  HubletDevice* device = GetDevicePtr();
  std::vector<PollGroupInfo>* groups = device ? device->GetPollGroupList() : nullptr;
  return groups ? *groups : std::vector<PollGroupInfo>();
}

// The first cells' windows (at most 25) into the rotate-tour state, and the
// grid's count of windows, also at most 25.
int FillTourWindows(const std::vector<HWND>& cells, int rows, int columns, RotatePollState* state) {
  // The ids are cleared first, so slots beyond the present cells hold 0 and not a window of an
  // earlier, larger grid.
  std::fill(std::begin(state->ids), std::end(state->ids), 0);
  const size_t windows = std::min<size_t>(cells.size(), VideoPlayController::kMaxCells);
  for (size_t i = 0; i < windows; ++i) state->ids[i] = static_cast<int32_t>(VexHandleValue(cells[i]));
  // The count comes from the grid's shape, not from the number of cells. Each side is held to 0 to
  // 5 before multiplying, so 6 by 3 counts as 5 * 3 = 15.
  const int count = std::clamp(rows, 0, 5) * std::clamp(columns, 0, 5);
  state->prevId = count;
  state->curId = count;
  if (HubletCfg* config = GetConfigPtr()) config->SetRotatePollList(state->ids, count);
  return count;
}

// Cuts text that is too long and always ends it with a zero byte: 10 bytes into a field of 8 copy
// 7 and put the zero at index 7. The capacity must be at least 1, since capacity - 1 is unsigned
// and would wrap at 0.
void CopyUtf8(const std::string& text, char* field, size_t capacity) {
  const size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

}  // namespace

// Kind 3 tours the named group across the grid, kind 4 goes through all groups. A tour type of 2,
// no group with an online device, or another kind is turned away before StopAllPoll, so those
// refusals leave a running tour alone.
void VideoPlayController::OnTourMessage(int kind, const std::wstring& groupName) {
  PollGroupStore* store = PollGroupStore::GetInstance();
  if (store->tourType == 2) {
    TourNotice("STRING_GROUP_POLL_TIP_VCP");
    return;
  }
  if (std::none_of(store->groups.begin(), store->groups.end(), [](const PollGroup& g) { return g.onlineCount > 0; })) {
    TourNotice("STRING_POLL_OFFLINE_VCP");
    return;
  }
  HubletQzSdk* player = GetQzSdkPtr();
  HubletCfg* config = GetConfigPtr();
  if (!player || !config || (kind != 3 && kind != 4)) return;
  player->StopAllPoll();
  if (cells_.empty()) return;
  RotatePollState state{};
  config->GetRotatePollState(&state);
  // This must follow the read of the saved state: it replaces the window ids and the two counts
  // but keeps the saved group and index, which the resume question below needs.
  FillTourWindows(cells_, gridRows, gridColumns, &state);
  const std::vector<PollGroupInfo> groups = TourServiceGroups();
  if (kind == 3) {
    int id = 0;
    const std::string wanted = vexbase::WideToUtf8(groupName);
    for (const PollGroupInfo& group : groups) {
      if (vexbase::FieldText(group.group_name) == wanted) id = group.group_id;
    }
    state.prevGroupId = id;
    state.groupId = id;
    state.index = 0;
    player->StartPollInGroup(&state);
    return;
  }
  const int first = groups.empty() ? 0 : groups.front().group_id;
  // The saved group may no longer be in the service's list. The user is asked about resuming only
  // when it still is.
  const bool found = std::any_of(groups.begin(), groups.end(),
                                 [&](const PollGroupInfo& group) { return group.group_id == state.groupId; });
  bool resume = false;
  if (state.groupId != 0 && found) {
    resume = ShowModalNotifyMsg(TourMainWindow(), LangText("STRING_TIP"), LangText("STRING_ROTATE_POLL_TIP"), 1) == 1;
  }
  // Without a yes the tour begins at the first group with index 0. After a yes the saved group and
  // index go to the player as they were read.
  if (!resume) {
    state.prevGroupId = first;
    state.groupId = first;
    state.index = 0;
  }
  PollGroupSettings settings;
  store->GetGroupSettings(&settings);
  // The channel set has to be in the configuration before the tour is started. Building a std::set
  // drops repeated group ids.
  config->SetPollChannelSet(std::set<int>(settings.groupIds.begin(), settings.groupIds.end()));
  player->StartRotatePoll(&state);
}

// Makes all its checks before it stops or starts anything, so a false result leaves the cell and
// the other windows as they were. True means the tour was handed to the player.
bool VideoPlayController::StartWindowTour(const WindowTourRequest& request, bool showTips) {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  if (!player || !device) return false;
  if (PollGroupStore::GetInstance()->tourType == 2) {
    TourNotice("STRING_GROUP_POLL_TIP_VCP", showTips);
    return false;
  }
  // Cells are counted from 1 here, so cell 1 is cells_[0] and 0 is refused.
  if (request.cellIndex < 1 || request.cellIndex > static_cast<int>(cells_.size())) return false;
  HWND window = cells_[request.cellIndex - 1];
  PlayWndInfo windowState{};
  player->GetHwndPlayState(window, &windowState);
  if (windowState.emState == em_GroupTour) {
    TourNotice("STRING_WND_POLL_TIP_VCP", showTips);
    return false;
  }
  std::vector<PollPlayItem> items;
  std::vector<SdkChannelInfo> liveElsewhere;
  int online = 0;
  const std::string groupName = vexbase::WideToUtf8(request.groupName);
  for (const PollChannel& channel : request.channels) {
    PollPlayItem item{};
    CopyUtf8(groupName, item.achGroupName, sizeof(item.achGroupName));
    item.nKeepTime = request.groupValue;
    const std::string serial = vexbase::WideToUtf8(FieldToWide(channel.serial));
    CopyUtf8(serial, item.achDeviceSn, sizeof(item.achDeviceSn));
    SdkChannelInfo record{};
    device->GetDeviceInfoBySn(serial.c_str(), &record);
    PlayWndInfo channelState{};
    player->GetChannelPlayState(record.nStoreId, record.nDeviceAutoId, record.nChannelId, &channelState);
    // A channel already in a tour is left out before the online count, so that count covers only
    // channels that will be in this tour. Of three channels, one touring, one online and one
    // offline, two items remain with one online, and the tour starts.
    if (channelState.emState == em_GroupTour || channelState.emState == em_RotateTour) continue;
    // Live channels are only noted here, because the checks after the loop can still refuse the
    // tour. They are stopped once it is certain to start.
    if (channelState.emState == em_RVC) liveElsewhere.push_back(record);
    if (device->IsDeviceOnlineBySn(serial)) ++online;
    items.push_back(item);
  }
  if (items.empty()) {
    TourNotice("STRING_POLL_INVAILD_DEV_VCP", showTips);
    return false;
  }
  if (online == 0) {
    TourNotice("STRING_GROUP_POLL_OFFLINE_VCP", showTips);
    return false;
  }
  if (windowState.emState == em_RVC) player->StopPlayerWindow(window, 0);
  for (const SdkChannelInfo& record : liveElsewhere)
    player->StopPlayerWindowById(record.nStoreId, record.nDeviceAutoId, record.nChannelId);
  player->StartGroupPoll(window, &items);
  return true;
}

void VideoPlayController::RestoreWindowTours() {
  // The saved cell tours: each tour group remembers the cell (from 1) that
  // toured it.
  PollGroupStore* store = PollGroupStore::GetInstance();
  // Indexed by cell number minus 1, with 0 for a cell without a tour. Groups with states 3 and 1
  // give three entries: the second group's id, 0, the first group's id. If two groups name the
  // same cell, the later one wins.
  std::vector<int32_t> table;
  for (const PollGroup& group : store->groups) {
    if (group.state <= 0) continue;
    if (table.size() < static_cast<size_t>(group.state)) table.resize(group.state, 0);
    table[group.state - 1] = store->GetServiceGroupId(GroupNameOf(group));
  }
  if (table.empty()) return;
  const std::vector<PollGroupInfo> groups = TourServiceGroups();
  OrgTreeCache* cache = OrgTreeCache::GetInstance();
  for (size_t i = 0; i < table.size() && i < static_cast<size_t>(kMaxCells); ++i) {
    if (table[i] == 0) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const PollGroupInfo& g) { return g.group_id == table[i]; });
    if (group == groups.end()) continue;
    WindowTourRequest request;
    request.cellIndex = static_cast<int32_t>(i + 1);
    request.groupName = vexbase::Utf8ToWide(vexbase::FieldText(group->group_name));
    request.groupValue = group->time_interval;
    for (const SdkPollChannel& channel : group->channels) {
      CGroup* owner = nullptr;
      // A channel no longer in the device tree is dropped. If none is left, StartWindowTour
      // refuses the empty list and the cell stays as it is.
      CDeviceItem* item = cache->FindDevice(channel.device_auto_id, channel.channel_id, &owner);
      if (!item) continue;
      PollChannel record{};
      WideToField(request.groupName, record.groupName);
      if (owner) WideToField(owner->name, record.storeName);
      WideToField(item->name, record.deviceName);
      WideToField(item->serial, record.serial);
      record.online = item->online ? 1 : 0;
      record.storeId = item->storeId;
      request.channels.push_back(record);
    }
    // The tips are off, so a restore shows no notices, and the result is ignored so that one
    // refused cell does not keep the others from starting.
    StartWindowTour(request, false);
  }
}

// Stopping the rotate tour ignores the window and zeroes the saved rotate state, which
// OnTourMessage reads when it decides whether to ask about resuming. A group tour is stopped only
// in the given window. Other kinds do nothing.
void VideoPlayController::StopTour(int kind, HWND window) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  if (kind == em_RotateTour) {
    player->StopAllPoll();
    if (HubletCfg* config = GetConfigPtr()) config->SetRotatePollState(0, 0, 0);
    if (HWND main = TourMainWindow()) PostMessageW(main, WM_UI_POLL_STATE, 0, 0);
  } else if (kind == em_GroupTour) {
    player->StopPoll(em_GroupTour, window);
    PostPollStateAfterWindowStop();
  }
}
