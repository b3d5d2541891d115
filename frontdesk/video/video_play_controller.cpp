/*
 * Runs the commands that stop, open, park or re-rate the live cells, one at a time from the front
 * of a queue. PushCommand and QueueCommand copy a command and the current device lists into an
 * entry; WorkerLoop takes the front entry and sends it to a message-only window, whose procedure
 * runs RunBody on the thread that created the window. The busy flag, set during a watched body or
 * a pending record query, freezes the device lists and holds back merged commands. queueLock_
 * guards the queue and the wake flag; the cell list has no lock and must stay on the GUI thread.
 */
#include "video/video_play_controller.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>
#include <vexor/win32/windows.h>

#include <cwchar>

#include "base/stores/device_file.h"
#include "base/stores/mylist_store.h"
#include "base/stores/org_tree_cache.h"
#include "base/stores/poll_store.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "ui/system_capability.h"
#include "video/freed_memory.h"
#include "video/cells/video_wnd_lists.h"

// The worker owns the entry while its body runs and the body only borrows it. record is null
// except for command 8, and groupName is empty except for command 1.
struct VideoPlayController::Entry {
  int32_t type = kVideoCmdNone;
  int32_t extra = 0;
  std::unique_ptr<RecordQueryBytes> record;
  std::u16string groupName;
  // The lists as they were when the command was queued.
  std::vector<std::string> openList;
  std::vector<std::string> stopList;
};

namespace {

constexpr UINT kControllerRunBody = WM_USER + 65;
// The players of closed cells end on their own threads and let their
// pictures go over the next seconds: the freed memory is given back every
// two seconds for ten seconds after the close.
constexpr UINT_PTR kControllerFreedMemoryTimer = 1;
constexpr UINT kControllerFreedMemoryMs = 2000;
constexpr int kControllerFreedMemoryTurns = 5;
// A plain int is enough, because both the timer messages and ReturnFreedMemorySoon run on the GUI
// thread.
int controllerFreedMemoryTurnsLeft = 0;
constexpr wchar_t kControllerWindowClass[] = L"VexorVideoPlayController";
constexpr int kMaxMyListCloses = 25;

// The commands whose busy state ends with their body. A record query is left out because its busy
// state must outlast the body, so QueryRecords starts the watchdog itself.
bool IsWatchedCommand(int type) {
  return type == kVideoCmdStopAll || type == kVideoCmdOpenList || type == kVideoCmdStopList ||
         type == kVideoCmdStopTours || type == kVideoCmdParkIdle;
}

// Without a player the record stays all zeros, so callers can read its fields either way.
PlayWndInfo ControllerPlayRecord(HWND window) {
  PlayWndInfo record{};
  if (HubletQzSdk* player = GetQzSdkPtr()) player->GetHwndPlayState(window, &record);
  return record;
}

}  // namespace

VideoPlayController* VideoPlayController::GetInstance() {
  // The controller is never deleted, so the detached worker and the window procedure can use it
  // until the process ends.
  static VideoPlayController* controller = new VideoPlayController();
  return controller;
}

ReplayWndList* VideoPlayController::GetReplayWndList() { return ReplayWndList::GetInstance(); }

VideoPlayController::VideoPlayController() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &VideoPlayController::GuiProcedure;
    wc.lpszClassName = kControllerWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  // The window belongs to the thread that creates it, which makes that thread the one that runs
  // the bodies. It has to exist before the worker starts, since the worker sends to it.
  gui_ = CreateWindowExW(0, kControllerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  EnsureWorker();
}

void VideoPlayController::EnsureWorker() {
  // The check and the start happen under one lock, so two callers at once cannot start two
  // workers.
  std::lock_guard<std::mutex> lock(queueLock_);
  if (running_.load()) return;
  running_ = true;
  worker_ = std::thread([this] { WorkerLoop(); });
  worker_.detach();
}

// Adds an entry even if one of the same type waits, and wakes the worker even while a record query
// is pending.
void VideoPlayController::PushCommand(const VideoCommand& command) {
  auto entry = std::make_unique<Entry>();
  entry->type = command.type;
  entry->extra = command.extra;
  if (command.type == kVideoCmdRecordQuery && command.argument) {
    entry->record = std::make_unique<RecordQueryBytes>(*static_cast<const RecordQueryBytes*>(command.argument));
  }
  if (command.type == kVideoCmdMyListPoll && command.argument)
    entry->groupName = static_cast<const char16_t*>(command.argument);
  entry->openList = openList_;
  entry->stopList = stopList_;
  EnsureWorker();
  std::lock_guard<std::mutex> lock(queueLock_);
  queue_.push_back(std::move(entry));
  wake_ = true;
  queueWake_.notify_all();
}

// Keeps one waiting entry per type where it can: a repeated command refreshes the waiting one,
// which keeps its place in the queue. A record query without a record is dropped.
void VideoPlayController::QueueCommand(const VideoCommand& command) {
  if (command.type == kVideoCmdRecordQuery && !command.argument) return;
  std::unique_ptr<RecordQueryBytes> record;
  if (command.type == kVideoCmdRecordQuery)
    record = std::make_unique<RecordQueryBytes>(*static_cast<const RecordQueryBytes*>(command.argument));
  std::u16string groupName;
  if (command.type == kVideoCmdMyListPoll && command.argument) groupName = static_cast<const char16_t*>(command.argument);
  EnsureWorker();
  std::lock_guard<std::mutex> lock(queueLock_);
  Entry* waiting = nullptr;
  // PushCommand may have queued several entries of this type; the last one found takes the new
  // argument.
  for (auto& entry : queue_) {
    if (entry->type == command.type) waiting = entry.get();
  }
  if (waiting) {
    // The waiting entry takes the new argument; the one it held is freed.
    waiting->record = std::move(record);
    waiting->groupName = std::move(groupName);
    waiting->openList = openList_;
    waiting->stopList = stopList_;
  } else {
    auto entry = std::make_unique<Entry>();
    entry->type = command.type;
    entry->extra = command.extra;
    entry->record = std::move(record);
    entry->groupName = std::move(groupName);
    entry->openList = openList_;
    entry->stopList = stopList_;
    queue_.push_back(std::move(entry));
  }
  // While busy the entry just waits, as EndWatchdog and the watchdog wake the worker later.
  // Setting wake_ here would let an entry run in the middle of a record query.
  if (!busy_.load()) {
    wake_ = true;
    queueWake_.notify_all();
  }
}

// The caller must hold queueLock_.
bool VideoPlayController::HasWaitingType(int type) const {
  for (const auto& entry : queue_) {
    if (entry->type == type) return true;
  }
  return false;
}

void VideoPlayController::QueueOpenListIfIdle() {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    // Opening and stopping lists exclude each other in the queue, so a request is dropped while
    // either kind waits. The lock ends with this block because QueueCommand takes the same
    // non-recursive mutex.
    if (HasWaitingType(kVideoCmdOpenList) || HasWaitingType(kVideoCmdStopList)) return;
  }
  QueueCommand({kVideoCmdOpenList, nullptr, 0});
}

void VideoPlayController::QueueStopListIfIdle() {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (HasWaitingType(kVideoCmdOpenList) || HasWaitingType(kVideoCmdStopList)) return;
  }
  QueueCommand({kVideoCmdStopList, nullptr, 0});
}

void VideoPlayController::QueueRefreshIfIdle() {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    if (HasWaitingType(kVideoCmdStopAll)) return;
  }
  QueueCommand({kVideoCmdStopAll, nullptr, 0});
}

void VideoPlayController::SetOpenList(const std::vector<std::string>& serials) {
  // A list handed over while busy is discarded, not kept for later.
  if (!busy_.load()) openList_ = serials;
}

void VideoPlayController::SetStopList(const std::vector<std::string>& serials) {
  if (!busy_.load()) stopList_ = serials;
}

size_t VideoPlayController::WaitingCount() {
  std::lock_guard<std::mutex> lock(queueLock_);
  return queue_.size();
}

void VideoPlayController::Wake() {
  std::lock_guard<std::mutex> lock(queueLock_);
  wake_ = true;
  queueWake_.notify_all();
}

void VideoPlayController::WorkerLoop() {
  for (;;) {
    std::unique_ptr<Entry> entry;
    {
      std::unique_lock<std::mutex> lock(queueLock_);
      // While a record query holds the busy state only a wake (a pushed
      // command, the query's end) lets the next entry run; otherwise the
      // queue drains.
      queueWake_.wait(lock, [this] { return !running_.load() || (!queue_.empty() && (wake_ || !busy_.load())); });
      if (!running_.load()) return;
      // One wake releases one entry. If a merged command A waits during a record query and B is
      // then pushed, the wake lets A out first, and B needs another wake or the end of the busy
      // state.
      wake_ = false;
      entry = std::move(queue_.front());
      queue_.pop_front();
    }
    // The lock is already released here, so a body can queue further commands without a deadlock.
    RunOnGuiThread(*entry);
  }
}

void VideoPlayController::RunOnGuiThread(Entry& entry) {
  if (entry.type <= kVideoCmdNone || entry.type > kVideoCmdLast) return;
  // The send returns only when the body has finished. That keeps commands from overlapping and
  // keeps the worker's entry alive for as long as the body uses it.
  SendMessageW(gui_, kControllerRunBody, 0, reinterpret_cast<LPARAM>(&entry));
}

LRESULT CALLBACK VideoPlayController::GuiProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == kControllerFreedMemoryTimer) {
    // The count goes 5, 4, 3, 2, 1 and reaches 0 on the fifth tick, which stops the timer but
    // still returns memory.
    if (--controllerFreedMemoryTurnsLeft <= 0) KillTimer(hwnd, kControllerFreedMemoryTimer);
    ReturnFreedMemory();
    return 0;
  }
  // The messages of window creation end here too, before GetInstance is called, which matters
  // because the constructor is still running then.
  if (msg != kControllerRunBody) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (auto* entry = reinterpret_cast<Entry*>(lParam)) GetInstance()->RunBody(*entry);
  return 0;
}

void VideoPlayController::RunBody(Entry& entry) {
  const bool watched = IsWatchedCommand(entry.type);
  if (watched) StartWatchdog();
  switch (entry.type) {
    case kVideoCmdMyListPoll: CloseMyListGroup(entry.groupName); break;
    case kVideoCmdStopAll:
      StopAllLive(true);
      ReturnFreedMemorySoon();
      break;
    case kVideoCmdOpenList: {
      // The request lives on this stack, so it must be sent, not posted; the receiver may use the
      // pointer only during the call.
      OpenListRequest request{entry.openList};
      if (HWND main = MainWindow()) SendMessageW(main, WM_UI_GROUP_POLL_TIP, 0, reinterpret_cast<LPARAM>(&request));
      break;
    }
    case kVideoCmdStopList: StopListed(entry.stopList); break;
    case kVideoCmdStopReplay: ReplayWndList::GetInstance()->StopAll(); break;
    case kVideoCmdStopAlarms: StopAlarmWindows(); break;
    case kVideoCmdCpuCheck: CheckCpuLoad(); break;
    case kVideoCmdRecordQuery: QueryRecords(entry.record.get()); break;
    case kVideoCmdBatchRate: ApplyBatchRate(false); break;
    case kVideoCmdStopTours: StopAllLive(false); break;
    case kVideoCmdParkIdle: ParkIdleCells(); break;
    case kVideoCmdRestoreTours: RestoreWindowTours(); break;
    default: break;
  }
  if (watched) EndWatchdog();
}

void VideoPlayController::StartWatchdog() {
  busy_ = true;
  // There is one timer for all commands: a new start replaces the previous one and the 50 seconds
  // begin again.
  const UINT old = watchdog_.exchange(timeSetEvent(kWatchdogMs, 100, &VideoPlayController::WatchdogFired,
                                                   reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC));
  if (old) timeKillEvent(old);
}

void VideoPlayController::EndWatchdog() {
  busy_ = false;
  // The exchange gives the timer id to only one of this method and WatchdogFired, so it is not
  // killed twice.
  if (const UINT id = watchdog_.exchange(0)) timeKillEvent(id);
  Wake();
}

void CALLBACK VideoPlayController::WatchdogFired(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  // The body has taken 50 s: the busy state ends, the body goes on.
  auto* self = reinterpret_cast<VideoPlayController*>(user);
  self->busy_ = false;
  // The timer is periodic, so it must be killed here or it would fire again. This runs on a timer
  // thread, which is why busy_ and watchdog_ are atomic. For a watched body the worker is still
  // inside SendMessageW and takes nothing new until the body returns.
  if (const UINT id = self->watchdog_.exchange(0)) timeKillEvent(id);
  self->Wake();
}

void VideoPlayController::EndRecordQueryWait() { EndWatchdog(); }

void VideoPlayController::QueryRecords(const RecordQueryBytes* record) {
  if (!record) {
    EndWatchdog();
    return;
  }
  // The busy state stays on after this method returns, until EndRecordQueryWait or the watchdog
  // ends it.
  StartWatchdog();
  RecordQueryBytes query = *record;
  if (HubletAVStream* stream = GetStreamPtr()) stream->QueryRecordList(reinterpret_cast<RecordQueryParam*>(query.bytes));
}

HWND VideoPlayController::MainWindow() const {
  AppContext* context = GetAppContext();
  return context ? context->hMainWnd : nullptr;
}

void VideoPlayController::CloseMyListGroup(const std::u16string& groupName) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  const std::wstring wanted = FieldToWide(groupName.c_str(), groupName.size());
  for (const MyListGroup& group : MyListGroupStore::GetInstance()->groups) {
    if (GroupNameOf(group) != wanted) continue;
    int closed = 0;
    for (const MyListChannel& channel : group.channels) {
      // The limit counts channels really stopped; unknown devices and channels that are not
      // playing do not use it up.
      if (closed >= kMaxMyListCloses) return;
      const int storeId = static_cast<int>(std::wcstol(FieldToWide(channel.storeKey).c_str(), nullptr, 10));
      CDeviceItem* item = OrgTreeCache::GetInstance()->FindDeviceBySn(storeId, FieldToWide(channel.serial));
      if (!item) continue;
      PlayWndInfo record{};
      player->GetChannelPlayState(item->storeId, item->deviceId, item->channelId, &record);
      if (record.emState == em_NoPlay) continue;
      player->StopPlayerWindowById(item->storeId, item->deviceId, item->channelId);
      ++closed;
    }
    return;
  }
}

void VideoPlayController::PostPollStateAfterWindowStop() {
  HubletQzSdk* player = GetQzSdkPtr();
  HWND main = MainWindow();
  if (!player || !main) return;
  const bool touring = player->HasPlayWndInState(em_GroupTour) != 0;
  PostMessageW(main, WM_UI_POLL_STATE, touring ? 1 : 0, touring ? 1 : 0);
}

// The tour type decides what is stopped. Without a tour (0) the cells stop only if stopUntoured is
// set, which is the difference between commands 2 and 10; the other types ignore the flag.
void VideoPlayController::StopAllLive(bool stopUntoured) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  const int mode = PollGroupStore::GetInstance()->tourType;
  HWND main = MainWindow();
  if (mode == 0) {
    if (!stopUntoured) return;
    for (HWND cell : cells_) player->StopPlayerWindow(cell, 0);
    return;
  }
  if (mode == 1) {
    for (HWND cell : cells_) {
      player->StopPoll(em_GroupTour, cell);
      PostPollStateAfterWindowStop();
    }
    if (main) PostMessageW(main, WM_UI_POLL_STATE, 0, 0);
    return;
  }
  player->StopAllPoll();
  if (HubletCfg* config = GetConfigPtr()) config->SetRotatePollState(0, 0, 0);
  if (main) {
    PostMessageW(main, WM_UI_POLL_STATE, 0, 0);
    PostMessageW(main, WM_UI_POLL_STATE, 0, 0);
  }
}

void VideoPlayController::StopListed(const std::vector<std::string>& serials) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  for (const std::string& serial : serials) player->StopPlayerWindowBySn(serial);
}

void VideoPlayController::StopAlarmWindows() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  for (HWND window : AlarmWndList::GetInstance()->windows) player->StopAlartPlayer(window);
}

void VideoPlayController::CheckCpuLoad() {
  // The load must exceed 80, so exactly 80 changes nothing.
  if (GetSystemCapability() && getCpuRate() > 80) ApplyBatchRate(true);
}

void VideoPlayController::ApplyBatchRate(bool cpuLimit) {
  HubletQzSdk* player = GetQzSdkPtr();
  HubletDevice* device = GetDevicePtr();
  HubletCfg* config = GetConfigPtr();
  if (!player || !device || !config) return;
  int type = config->GetBatchRate();
  int target = type == 1 ? 1000 : 700;
  if (cpuLimit) {
    type = 0;
    target = 700;
  }
  int changed = 0;
  for (HWND cell : cells_) {
    const PlayWndInfo record = ControllerPlayRecord(cell);
    // Only cells in plain live play at another rate are restarted. Under the processor limit a
    // cell at 1000 is restarted for 700, while one already at 700 is left alone.
    if (record.emState != em_RVC || record.nRate == target || record.nDeviceType == 28181) continue;
    // The type is stored before the restart, so it is in place when the stream starts again.
    device->SetDeviceRateType(record.achDeviceSn, type);
    player->ReStartPlay(cell, 0);
    ++changed;
  }
  if (changed == 0) return;
  // The restarted streams' replay buffers of a minute were freed between
  // blocks still in use, where the allocator keeps them.
  ReturnFreedMemorySoon();
  if (cpuLimit) {
    if (HWND main = MainWindow()) PostMessageW(main, WM_UI_CPU_LIMIT, 0, 0);
  }
}

// The players let go of their memory over the seconds after they stop: it
// is handed back to the system a few times over those seconds.
void VideoPlayController::ReturnFreedMemorySoon() {
  // A further call during the ten seconds restarts the count, and the same timer id replaces the
  // running timer instead of adding one.
  controllerFreedMemoryTurnsLeft = kControllerFreedMemoryTurns;
  SetTimer(gui_, kControllerFreedMemoryTimer, kControllerFreedMemoryMs, nullptr);
}

void VideoPlayController::SetParkAllowed(bool allowed) {
  std::lock_guard<std::mutex> lock(parkLock_);
  parkAllowed_ = allowed;
}

void VideoPlayController::ParkIdleCells() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return;
  const std::vector<int32_t> marks = keepMarks;
  for (size_t index = 0; index < cells_.size(); ++index) {
    {
      std::lock_guard<std::mutex> lock(parkLock_);
      // The permission is read anew before each cell, so withdrawing it stops the parking between
      // two cells. The lock is not held during the player calls.
      if (!parkAllowed_) return;
    }
    const PlayWndInfo record = ControllerPlayRecord(cells_[index]);
    // A cell is parked only if it has a mark and the mark is 0. With marks {0, 1} and three
    // playing cells, the first is parked, the second is kept by its mark and the third because it
    // has none.
    if (index >= marks.size() || marks[index] != 0 || record.emState != em_RVC) continue;
    // The record was read while the cell still played and is handed over before the stop.
    player->AddResumeWnd(&record);
    player->StopPlayerWindow(cells_[index], 0);
  }
}

void VideoPlayController::ResetState() {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    // An entry the worker has already taken is no longer in the queue and still runs.
    queue_.clear();
    wake_ = false;
  }
  busy_ = false;
  if (const UINT id = watchdog_.exchange(0)) timeKillEvent(id);
  openList_.clear();
  stopList_.clear();
  cells_.clear();
  // Cleared directly, without the messages SetSelectedWnd would post to the main window.
  selected_ = nullptr;
  keepMarks.clear();
  playbackMode = fullScreen = fullScreen2 = windowScale = 0;
  cellFlag_ = 0;
  gridRows = gridColumns = 2;
  SetParkAllowed(false);
}
