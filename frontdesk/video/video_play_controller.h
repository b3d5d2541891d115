#pragma once
// The process-wide coordinator of the live-view grid: the live cell
// windows, the selected one, the grid size, the device lists the device
// list page hands over, and a command queue served by one worker thread.
//
// Threads. Every synchronous operation, list setter and tour start runs on
// the GUI thread (the thread that first called GetInstance). The worker
// only orders the commands: it hands each body to the GUI thread and waits
// for it there, so the business layer and the client's stores are called
// on the GUI thread alone. A body of commands 2, 3, 4, 8, 10 and 11 runs
// under a 50-second watchdog (a multimedia timer) that ends the busy state
// should the body take longer; the body itself goes on.
#include <vexor/win32/win_types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "video/video_command.h"

struct PlayWndInfo;
struct PollChannel;
class ReplayWndList;

// A group tour in one cell: the 1-based cell index, the tour group's name,
// its 32-bit value and its channels.
struct WindowTourRequest {
  int32_t cellIndex = 0;
  std::wstring groupName;
  int32_t groupValue = 0;
  std::vector<PollChannel> channels;
};

class VideoPlayController {
 public:
  static VideoPlayController* GetInstance();
  static ReplayWndList* GetReplayWndList();

  static constexpr UINT kWatchdogMs = 50000;
  static constexpr int kMaxCells = 25;

  // Queue (GUI thread or worker).
  void PushCommand(const VideoCommand& command);
  void QueueCommand(const VideoCommand& command);
  void QueueOpenListIfIdle();
  void QueueStopListIfIdle();
  // Queues the refresh (stop-all) command unless one already waits.
  void QueueRefreshIfIdle();
  // Ignored while a command under the watchdog is in progress.
  void SetOpenList(const std::vector<std::string>& serials);
  void SetStopList(const std::vector<std::string>& serials);
  // The record-query wait ends (the relay on a failed or missing answer).
  void EndRecordQueryWait();
  bool IsBusy() const { return busy_.load(); }
  // Entries waiting (tests and diagnostics).
  size_t WaitingCount();

  // Cells and selection (GUI thread).
  void SetCellWindows(std::vector<HWND> windows) { cells_ = std::move(windows); }
  const std::vector<HWND>& CellWindows() const { return cells_; }
  void SetSelectedWnd(HWND window);
  HWND GetSelectedWnd() const { return selected_.load(); }
  // Whether a window is one of the live cells and plays live video.
  bool IsWndPlaying(HWND window);
  void OpenDevice(const char* deviceSn, int mode, int extra);
  void CloseWnd(HWND window);
  void OpenReplayDevice(const char* deviceSn);

  // Controls of the selected cell (GUI thread): false on refusal, with
  // its notice shown.
  bool PtzControl(int type);
  bool CheckPtz(PlayWndInfo* record, bool showTips);
  bool SetVolume(int volume);
  bool SetWindowVolume(HWND window, int volume);
  bool SetMute(bool mute);
  bool PauseSelected(bool pause);
  bool IsSelectedPaused();
  bool IsWndPaused(HWND window);
  void ChooseRateType(const char* deviceSn, int windowCount);
  void ApplyBatchRate(bool cpuLimit);

  // Tours (GUI thread; RestoreWindowTours is command 12's body).
  void OnTourMessage(int kind, const std::wstring& groupName);
  bool StartWindowTour(const WindowTourRequest& request, bool showTips);
  void RestoreWindowTours();
  void StopTour(int kind, HWND window);
  // Command 2's body at once, on the GUI thread (the tour page leaving an
  // automatic tour).
  void RunStopAllNow() { StopAllLive(true); }

  // Flags the live page and the cells read and write.
  uint8_t playbackMode = 0;
  uint8_t fullScreen = 0;
  uint8_t fullScreen2 = 0;
  uint8_t windowScale = 0;
  uint8_t GetCellFlag() const { return cellFlag_; }
  void SetCellFlag(uint8_t flag) { cellFlag_ = flag; }
  int32_t gridRows = 2;
  int32_t gridColumns = 2;
  std::vector<int32_t> keepMarks;
  void SetParkAllowed(bool allowed);

  // Back to the state of a new sign-in: no waiting commands, no lists, no
  // cells, flags cleared (sign-out; tests).
  void ResetState();

 private:
  struct Entry;

  VideoPlayController();
  void EnsureWorker();
  void WorkerLoop();
  void RunOnGuiThread(Entry& entry);
  static LRESULT CALLBACK GuiProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void RunBody(Entry& entry);
  void StartWatchdog();
  void EndWatchdog();
  static void CALLBACK WatchdogFired(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
  void Wake();
  bool HasWaitingType(int type) const;

  void CloseMyListGroup(const std::u16string& groupName);
  void StopAllLive(bool stopUntoured);
  void ReturnFreedMemorySoon();
  void StopListed(const std::vector<std::string>& serials);
  void StopAlarmWindows();
  void CheckCpuLoad();
  void QueryRecords(const RecordQueryBytes* record);
  void ParkIdleCells();
  void PostPollStateAfterWindowStop();
  HWND MainWindow() const;

  std::atomic<HWND> selected_{nullptr};
  std::vector<HWND> cells_;
  uint8_t cellFlag_ = 0;

  std::mutex queueLock_;
  std::condition_variable queueWake_;
  std::deque<std::unique_ptr<Entry>> queue_;
  bool wake_ = false;
  std::atomic<bool> running_{false};
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<UINT> watchdog_{0};
  std::vector<std::string> openList_;
  std::vector<std::string> stopList_;

  std::mutex parkLock_;
  bool parkAllowed_ = false;

  HWND gui_ = nullptr;
};

// What command 3 hands the live page with WM_UI_GROUP_POLL_TIP (lParam):
// the open list as it was when the command was queued.
struct OpenListRequest {
  std::vector<std::string> serials;
};
