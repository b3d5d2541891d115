// The module's worker thread: it writes the player-record rows (which page
// cell showed which channel) off the GUI thread, one command at a time in
// the order they were posted. It waits for commands instead of polling, and
// is stopped and joined by the module's destructor.
#include "modules/login/player_record_store.h"
#include "modules/qzsdk/qzsdk_log.h"
#include "modules/qzsdk/qzsdk_module.h"

namespace {

// Carries player-record writes from the posting threads to worker_ through lists guarded by
// workerLock_. A post starts the thread if needed, queues a command number with its data, then
// wakes WorkerProc, which hands one command at a time to RunWorkerCommand. The save, delete and
// swap handlers empty their whole list under the lock, and call PlayerRecordStore after releasing
// it so that posting threads need not wait for the store. Numbers other than those three commands
// go to RunSoundCommand.
constexpr int kLiveTag = 1;
constexpr int kReplayTag = 2;

}  // namespace

void CQzSdk::StartWorker() {
  // The joinable test and the creation of the thread share one hold of the lock, so two threads
  // posting at once start a single worker.
  std::lock_guard hold(workerLock_);
  if (worker_.joinable()) return;
  workerRunning_ = true;
  worker_ = std::thread([this] { WorkerProc(); });
}

void CQzSdk::PostWorkerCommand(int command) {
  StartWorker();
  {
    std::lock_guard hold(workerLock_);
    workerCommands_.push_back(command);
  }
  workerWake_.notify_one();
}

void CQzSdk::PostWorkerRecord(int command, const PlayWndInfo& record) {
  if (command > kWorkerExchangeCells) return;
  StartWorker();
  {
    std::lock_guard hold(workerLock_);
    // Command and record go in under the same hold of the lock, so the worker cannot take the
    // command and miss its record.
    workerCommands_.push_back(command);
    if (command == kWorkerSaveRecords) recordsToAdd_.push_back(record);
    if (command == kWorkerDeleteRecords) recordsToRemove_.push_back(record);
  }
  workerWake_.notify_one();
}

void CQzSdk::ExchangePlayWnd(int a, int b) {
  if (a == b) return;
  StartWorker();
  {
    std::lock_guard hold(workerLock_);
    cellSwaps_.emplace_back(a, b);
    workerCommands_.push_back(kWorkerExchangeCells);
  }
  workerWake_.notify_one();
}

int CQzSdk::TakeWorkerCommand() {
  std::lock_guard hold(workerLock_);
  // The queue can be empty here when StopWorker clears it after WorkerProc's wait has released the
  // lock.
  if (workerCommands_.empty()) return 0;
  const int command = workerCommands_.front();
  workerCommands_.pop_front();
  return command;
}

void CQzSdk::StopWorker() {
  {
    std::lock_guard hold(workerLock_);
    workerRunning_ = false;
    workerCommands_.clear();
  }
  workerWake_.notify_all();
  // Joined without the lock: the worker needs it to see workerRunning_ and to count its turn, so
  // holding it here would deadlock. A command already taken runs to its end first.
  if (worker_.joinable()) worker_.join();
}

uint64_t CQzSdk::WorkerTurns() {
  std::lock_guard hold(workerLock_);
  return workerTurns_;
}

void CQzSdk::WorkerProc() {
  for (;;) {
    {
      std::unique_lock hold(workerLock_);
      workerWake_.wait(hold, [this] { return !workerRunning_ || !workerCommands_.empty(); });
      if (!workerRunning_) return;
    }
    RunWorkerCommand(TakeWorkerCommand());
    std::lock_guard hold(workerLock_);
    ++workerTurns_;
  }
}

void CQzSdk::RunWorkerCommand(int command) {
  switch (command) {
    case kWorkerSaveRecords:
      SavePlayerRecords();
      break;
    case kWorkerDeleteRecords:
      DeletePlayerRecords();
      break;
    case kWorkerExchangeCells:
      ExchangeQueuedWnds();
      break;
    default:
      if (RunSoundCommand(command)) RequeueAlarmSound();
      break;
  }
}

// The caller holds workerLock_, which guards both maps. A window found in both counts as live; one
// found in neither gets tag 0 and cell 1.
std::pair<int, int> CQzSdk::CellOfLocked(uint32_t window) const {
  const HWND handle = WindowHandle(window);
  if (const auto live = liveCells_.find(handle); live != liveCells_.end()) return {kLiveTag, live->second};
  if (const auto replay = replayCells_.find(handle); replay != replayCells_.end()) return {kReplayTag, replay->second};
  return {0, 1};
}

// One command writes every waiting record: of three saves posted before the worker wakes, the
// first writes all three rows and the others find the list empty.
void CQzSdk::SavePlayerRecords() {
  std::vector<std::pair<PlayWndInfo, std::pair<int, int>>> rows;
  {
    std::lock_guard hold(workerLock_);
    for (const PlayWndInfo& record : recordsToAdd_) rows.emplace_back(record, CellOfLocked(record.hWnd));
    recordsToAdd_.clear();
  }
  for (const auto& [record, cell] : rows) {
    const int result = PlayerRecordStore::GetInstance()->InsertPlayerRecord(&record, cell.first, cell.second);
    if (result > 0) continue;
    QZSDK_LOG(Error,
              "[StartPlay] hPlayWnd=%u, sn=%.128s, device_id=%.64s, channel_index=%d, nPlayStamp=%lld add player "
              "record error!",
              record.hWnd, record.achDeviceSn, record.achDeviceId, record.nChannelIndex,
              static_cast<long long>(record.llPlayTime));
  }
}

// A row was saved under the page that showed the window; a window that no
// page names any more is taken by what it played.
void CQzSdk::DeletePlayerRecords() {
  std::vector<std::pair<PlayWndInfo, int>> rows;
  {
    std::lock_guard hold(workerLock_);
    for (const PlayWndInfo& record : recordsToRemove_) {
      int tag = CellOfLocked(record.hWnd).first;
      if (tag == 0) tag = record.llPlayTime != 0 ? kReplayTag : kLiveTag;
      rows.emplace_back(record, tag);
    }
    recordsToRemove_.clear();
  }
  for (const auto& [record, tag] : rows) PlayerRecordStore::GetInstance()->DeletePlayerRecord(&record, tag);
}

void CQzSdk::ExchangeQueuedWnds() {
  std::vector<std::pair<int, int>> swaps;
  {
    std::lock_guard hold(workerLock_);
    swaps.swap(cellSwaps_);
    for (const auto& [a, b] : swaps) {
      for (auto& [window, cell] : liveCells_) {
        // With (1,2) and (2,3) queued, the window in cell 1 moves to 2 and then to 3. Without the
        // else, a window just moved from a to b would go straight back.
        if (cell == a)
          cell = b;
        else if (cell == b)
          cell = a;
      }
    }
  }
  for (const auto& [a, b] : swaps) PlayerRecordStore::GetInstance()->UpdatePlayerRecord(a, b);
}

void CQzSdk::SetLiveWndMap(const PlayWndCellMap& cells) {
  std::lock_guard hold(workerLock_);
  liveCells_ = cells;
}

void CQzSdk::SetReplayWndMap(const PlayWndCellMap& cells) {
  std::lock_guard hold(workerLock_);
  replayCells_ = cells;
}
