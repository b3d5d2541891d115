#pragma once
// The live-view tab of the main window: a grid of up to 25 live cells
// (VideoWnd0 .. VideoWnd24 of Video_Page.xml), the split choice, the
// selected cell, the choice of the cell a newly opened device plays in, the
// open lists the play controller hands over and the drops of devices from
// the device lists and of cells within the grid. Streams belong to the
// player module; the grid size and the selected window are kept by
// VideoPlayController, which other pages share. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/base_page.h"

namespace DirectUICore {
class CControlUI;
class CTileLayoutUI;
}  // namespace DirectUICore
class CVideoPtzPanel;
class CVideoReplayPage;
class CVideoWndUI;
struct DragDeviceRecord;
struct PlayWndInfo;
struct Player_Record;

// Where a device opened from a list plays: the cell index, or -1 with the
// text key of the refusal. `splitCells` is 1, 4, 9, 16 or 25 for a square
// grid and 0 for a custom one; `states` holds the play state of every cell
// of the grid in order.
struct CellChoice {
  int index = -1;
  const char* refusal = nullptr;
};
CellChoice ChooseCellForDevice(int splitCells, int selected, const std::vector<int>& states);

class CVideoPage : public CBasePage {
 public:
  static constexpr int kCells = 25;
  static constexpr UINT kTimerSpeaker = 5308;
  static constexpr UINT kTimerPark = 5347;
  // The watch of the selected cell's play, on the GUI thread.
  static constexpr UINT kTimerWatch = 5350;
  static constexpr UINT kWatchPeriodMs = 100;
  // The processor-load check while live video plays on a low-end machine.
  static constexpr UINT kTimerCpuLoad = 5348;
  static constexpr UINT kCpuLoadPeriodMs = 1000;
  static constexpr UINT kSpeakerDelayMs = 200;
  static constexpr UINT kParkDelayMs = 20000;

  CVideoPage();
  ~CVideoPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void ShowInNewLanguage() override;

  // What the main window asks of the page.
  void SetReplayPage(CVideoReplayPage* page) { replay_ = page; }
  CVideoReplayPage* replayPage() const { return replay_; }
  // Set once the user accepted reopening the windows of the last run.
  bool IsRestored() const { return restoreAccepted_ != 0; }
  // The windows of the cells that show something, in grid order.
  size_t GetCellWindows(std::vector<HWND>* out) const;
  void SetFullScreenMark(bool on);

  // Grid and selection.
  int ConfirmTourLayout(int rows, int columns);
  HWND SelectFreeCell(bool continueScan);
  void ExpandCell();
  void CancelExpand();
  void MarkVisibleCells();

  CVideoWndUI* Cell(int index) const;
  CVideoWndUI* CellOfWindow(HWND window) const;
  CVideoWndUI* SelectedCell() const { return selected_; }
  CVideoWndUI* FullScreenCell() const { return fullScreenCell_; }
  int SelectedIndex() const { return selectedIndex_; }
  // The devices of a 1281 drop's payload, in chain order.
  static std::vector<std::string> DroppedSerials(const void* payload, size_t size, std::vector<int>* storeIds);

  // Notifications and restarts.
  // Shows a play-state code (CellPlayState) on a cell, as the player module's
  // reports arrive; `record` is the cell's play record.
  void ShowCellState(CVideoWndUI* cell, int code, const PlayWndInfo& record);
  void ResetCellDisplay(CVideoWndUI* cell);
  // The previous run's play windows offered again (once per run).
  void OfferLastRun();
  bool WasRestoreOffered() const { return restoreOffered_ != 0; }
  // While the question whether to reopen the previous run's videos waits for
  // its answer, `then` is kept and run once it is answered (a window that
  // opened over it meanwhile would hide it); otherwise `then` runs at once.
  void AfterRestoreQuestion(std::function<void()> then);

  UI_DECLARE_EVENT_TABLE(CVideoPage)

 private:
  // The grid the split chooser, a tour or a restore asks for, and the
  // smallest one that holds `count` cells.
  void SetLayout(int rows, int columns);
  void FitLayout(int count);
  void ResumePlays();
  void PlayInCell(const char* deviceSn, int index);
  // A cell dropped on another: the two swap places and play windows.
  void ExchangeCells(CVideoWndUI* a, CVideoWndUI* b);
  void SelectCell(CVideoWndUI* cell);
  void OnSplitButton(DirectUICore::TNotifyUI& msg);
  void OnCustomSplit(DirectUICore::TNotifyUI& msg);
  void OnChangeScreen(DirectUICore::TNotifyUI& msg);
  void OnLayoutTimer(DirectUICore::TNotifyUI& msg);
  void OnPlayPause(DirectUICore::TNotifyUI& msg);
  void OnStopAll(DirectUICore::TNotifyUI& msg);
  void OnSpeak(DirectUICore::TNotifyUI& msg);
  void OnVolume(DirectUICore::TNotifyUI& msg);
  LRESULT OnPlayRequest(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOpenList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayStarted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCellFullScreen(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPollState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam, bool& handled);
  void CancelFullScreen();
  LRESULT OnDragEnter(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDragOver(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDragLeave(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDrop(WPARAM wParam, LPARAM lParam, bool& handled);

  void ApplySplit(int rows, int columns);
  // The grid follows its area: the cells' heights come from the layout's
  // height, which the window learns only when it lays the page out, and
  // which changes with the window, full screen and the side panels.
  void OnLayoutResized();
  void SetCurrentSplitButton(DirectUICore::CControlUI* button);
  void UpdateChangeScreenImage();
  int CellState(const CVideoWndUI* cell) const;
  int CurrentSplitCells() const;
  CVideoWndUI* CellAtScreenPoint(POINT point) const;
  void DropDevices(const void* payload, size_t size);
  // Notifications and restarts.
  LRESULT OnPageRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPageFullScreen(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayReplaced(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoading(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNetworkDataFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayWaiting(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTalkState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStreamQuality(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFileSettingsChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPauseState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnToggleFullScreen(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTourPageLayout(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOpenLastRecord(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMyListPlay(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMyListPoll(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStreamLimit(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSavedPlays(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCpuLimit(WPARAM wParam, LPARAM lParam, bool& handled);
  void ShowCellStateOfWindow(WPARAM window, int code);
  void ShowCellStateOfRecord(WPARAM record, int code);
  void RestoreLastRun(const std::vector<Player_Record>& records);
  // 1 for each cell whose play state is not 0, in grid order.
  std::vector<uint8_t> OccupiedCells() const;
  uint8_t restoreOffered_ = 0;
  bool restoreAsking_ = false;
  std::vector<std::function<void()>> afterRestoreQuestion_;

  void ShowPageNotice(const char* key) const;
  void WatchSelectedPlay();
  void CheckProcessorLoad();
  HWND MainWindow() const;

  CVideoReplayPage* replay_ = nullptr;
  uint8_t restoreAccepted_ = 0;
  CVideoWndUI* selected_ = nullptr;
  CVideoWndUI* fullScreenCell_ = nullptr;
  CVideoWndUI* expanded_ = nullptr;
  int32_t selectedIndex_ = 0;
  DirectUICore::CTileLayoutUI* layout_ = nullptr;
  int layoutSizeKey_ = 0;
  DirectUICore::CControlUI* screenContainer_ = nullptr;
  DirectUICore::CControlUI* changeScreen_ = nullptr;
  DirectUICore::CControlUI* splitButtons_[6] = {};
  DirectUICore::CControlUI* currentSplit_ = nullptr;
  int32_t dragFormat_ = 0;
  int freeScan_ = 0;
  int32_t watchedState_ = 0;
  int32_t watchedDevice_ = 0;
  int32_t watchedChannel_ = 0;

  // Actions of the bottom bar and the cell tools.
 public:
  static constexpr UINT kTimerTalk = 5299;
  static constexpr UINT kTalkPeriodMs = 1000;
  static constexpr int kTalkSeconds = 60;
  // Starts a local recording of the selected cell (the refusals first).
  void StartRecording();
  // The recording's file name: store and camera names, each made one safe
  // path component, and the local time of `seconds` (since 1970).
  static std::string RecordingFileName(const std::string& storeName, const std::string& deviceName, int64_t seconds);
  int TalkCountdown() const { return talkCountdown_; }
  const std::wstring& LastRecordingPath() const { return lastRecordingPath_; }

 private:
  void OnVideoRate(DirectUICore::TNotifyUI& msg);
  void OnRateItem(DirectUICore::TNotifyUI& msg);
  void OnWindowScale(DirectUICore::TNotifyUI& msg);
  void OnTalkButton(DirectUICore::TNotifyUI& msg);
  void OnTalkSend(DirectUICore::TNotifyUI& msg);
  void OnTalkTimer(DirectUICore::TNotifyUI& msg);
  void OnRecordVideo(DirectUICore::TNotifyUI& msg);
  void OnCellRecord(DirectUICore::TNotifyUI& msg);
  void OnSnapShot(DirectUICore::TNotifyUI& msg);
  void OnBatchSnapShot(DirectUICore::TNotifyUI& msg);
  void OnReportEvent(DirectUICore::TNotifyUI& msg);
  void OnCreateEvent(DirectUICore::TNotifyUI& msg);
  void OnCheck(DirectUICore::TNotifyUI& msg);
  LRESULT OnDeviceFunction(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTalkStartResult(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTalkAudioError(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRecordStarted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRecordStopped(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnInspectionTask(WPARAM wParam, LPARAM lParam, bool& handled);
  // Shows the online check window without activation beside the inspection
  // button, vertically centred on the work area and kept inside it.
  void ShowBesideCheckButton(HWND window);
  bool RefusedInDemonstration() const;
  void EndTalk(bool send, bool unselect);
  void SetRecordButton(bool recording);
  DirectUICore::CControlUI* PageControl(const wchar_t* name) const;

  int32_t talkCountdown_ = 0;
  std::wstring lastRecordingPath_;
  // PTZ pad, speeds, presets and watch positions.
 public:
  CVideoPtzPanel* PtzPanel() const { return ptz_.get(); }

 private:
  std::unique_ptr<CVideoPtzPanel> ptz_;
};
