#pragma once
// The playback tab of the main window (VideoReplay_Page.xml): a grid of up
// to 25 playback cells (ReplayWnd1 .. ReplayWnd25) with one timeline per cell
// in the column under it (scale1 .. scale25), the split buttons, the selected
// cell, a cell expanded over the grid, the calendar strip, the page's
// one-shot timers on the grid and the legend of the timeline colours. It
// plays nothing itself: streams belong to the player module, which plays
// into the cells' windows. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/helpers/local_date.h"
#include "playback/page/replay_page_host.h"
#include "playback/page/replay_pos_search.h"
#include "playback/page/replay_recording.h"
#include "ui/base_page.h"

namespace DirectUICore {
class CButtonUI;
class CCalendarUI;
class CControlUI;
class CDialogBuilder;
class CEditUI;
class COptionUI;
class CSliderUI;
class CTileLayoutUI;
}  // namespace DirectUICore
namespace playback {
class CReplayScaleUI;
}
class CReplayWndUI;
class CScaleTimeTipDlg;
struct PlayWndInfo;
struct SdkChannelInfo;
struct SdkTymbrAudioItem;
struct SdkExamPageInfo;
struct SdkHotPicInfo;
struct TradeInfo;

// The custom classes of the page's layout: the cell "ReplayWnd" and the
// timeline "ReplayScale" (names compared without case); null otherwise.
DirectUICore::CControlUI* CreateReplayPageControl(const wchar_t* className);

// The page holds its local recording (CReplayRecording) and its
// point-of-sale search (CReplayPosSearch) as parts of their own on what it
// offers them (ReplayPageHost); its dispatch hands notifications and window
// messages to the parts' tables before its own.
class CVideoReplayPage : public CBasePage, public ReplayPageHost {
 public:
  static constexpr const wchar_t* kLayout = kVideoReplayLayout;
  static constexpr const wchar_t* kHostLayout = L"MAIN_WND.xml";
  // One-shot timers, set on VideoReplayLayout.
  static constexpr UINT kTimerCellSelected = 5308;
  static constexpr UINT kTimerAfterStop = 5329;
  static constexpr UINT kTimerListenBar = 5352;
  static constexpr UINT kTimerPendingPlay = 5354;
  static constexpr UINT kCellSelectedMs = 200;
  static constexpr UINT kAfterStopMs = 1000;
  static constexpr UINT kListenBarMs = 10000;
  static constexpr UINT kPendingPlayMs = 2000;
  // Record sources of new playbacks (the text of BtnReVideoSource).
  static constexpr int kSourceAll = 1;
  static constexpr int kSourceCloud = 2;
  static constexpr int kSourceLocal = 3;
  // The button of a listening bar item (built in code, not in a layout).
  static constexpr const wchar_t* kTymbrAudioButton = L"btnTymbrAudio";

  // A play-at-time request waiting behind the debounce (seconds since 1970;
  // pendingTime 0: nothing waits).
  struct PendingPlay {
    uint32_t pendingTime = 0;
    uint32_t lastRunTime = 0;
  };

  CVideoReplayPage();
  ~CVideoReplayPage() override;

  void InitPage(DirectUICore::CContainerUI* root, DirectUICore::CAppWindow* owner,
                DirectUICore::CPaintManagerUI* paintManager) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // What the main window asks of the page.
  // The windows of the cells the player module has a play record for.
  size_t GetCellWindows(std::vector<HWND>* out) const;
  // The whole page went full screen (or came back).
  void SetFullScreenMark(bool on);

  // Cells and grid.
  // t (local time, seconds since 1970) as hh:mm:ss on BtnReplayTime; 0: the
  // centre of the selected cell's timeline.
  void ShowPlayTime(uint32_t t) override;
  void SetSplit1() { SetSplit(1); }
  void SetSplit4() { SetSplit(4); }
  void SetSplit9() { SetSplit(9); }
  void SetSplit16() { SetSplit(16); }
  void SetSplit25() { SetSplit(25); }
  void StopAllCells();
  void ExpandCell();
  void RestoreExpandedCell();
  void ScrollScaleIntoView();

  // Calendar strip.
  void ShowCalendarDate(const LocalSystemTime& date, bool textOnly);
  void ShowCellDay(uint32_t t) override;
  void ReloadRecordsForDay(uint32_t t);
  // The rows on a narrow window.
  void FindFittedRows();
  void ForgetFittedRows();
  void ShowDayButtons();
  int DayRoom() const;
  std::vector<DirectUICore::CControlUI*> ToolControls() const;
  std::vector<int> ToolLinesFor(const std::vector<DirectUICore::CControlUI*>& controls, int width) const;
  void FitToolRow();
  void CollapseSidePanelWhenNarrow();

  // State (tests and the page's later handlers).
  // Cell and timeline by number, 1 to 25; null for any other number.
  CReplayWndUI* Cell(int number) const override;
  playback::CReplayScaleUI* Scale(int number) const;
  CReplayWndUI* CurrentCell() const override { return pCurCell; }
  CReplayRecording& recording() { return recording_; }
  CReplayPosSearch& posSearch() { return posSearch_; }
  CReplayWndUI* ExpandedCell() const { return pExpandedCell; }
  CReplayWndUI* FullScreenCell() const { return pFullScreenCell; }
  int SplitCount() const { return nSplitCount; }
  const PendingPlay& Pending(int index) const { return pendingPlay[index]; }
  // The record source BtnReVideoSource names.
  int SourceOfButton() const;
  CScaleTimeTipDlg* TimeTip() const { return pTimeTipDlg; }

  // Record source and record queries (video_replay_page_records.cpp).
  // The current timeline's device key; without one, the device-list key.
  std::string GetCurrentDeviceKey() const;
  // Null cell: the current one; empty key: the current device key (cloud,
  // listening) or the cell's own timeline key (local).
  int QueryCloudRecords(CReplayWndUI* cell, uint32_t t, const std::string& key);
  int QueryLocalRecords(CReplayWndUI* cell, uint32_t t, const std::wstring& key);
  int QueryTymbrClips(uint32_t t, const std::string& key, CReplayWndUI* cell);
  // The source menu's choice (1 all, 2 cloud, 3 local) for the current cell.
  void SelectRecordSource(int mode);

  // Cell play events and play controls (video_replay_page_play_events.cpp).
  void OnCellPlayEvent(const PlayWndInfo& record, int code);
  void ClearCellTimeline(CReplayWndUI* cell);
  void UpdatePlayControls(bool show, bool paused);
  void UpdateFullFrameRateBox();
  void CapSpeedAtFullFrameRate();
  // 0: no full-frame-rate playback; 1: the device cannot switch; 2: it can.
  int CheckFullFrameRate(CReplayWndUI* cell, bool show);
  // "0.25X", "0.5X", "1X" .. "16X" for the speed exponent.
  static std::wstring SpeedText(int exponent);

  // Synchronous and multiple playback (video_replay_page_sync_play.cpp).
  void SelectCellAtTime(uint32_t t, int index);
  bool HasRecordsAt(int mode, uint32_t t) const;
  bool SwitchPlaybackMode(bool toMultiple);

  // Opening devices in cells (video_replay_page_open_devices.cpp).
  // The cell an open with a free-cell choice goes to: `current` the
  // selected cell's number, `cells` the grid's cells (0 for one cell),
  // `freeCells[n - 1]` whether cell n is free.
  static int ChooseFreeCell(int current, int cells, const std::vector<bool>& freeCells);
  // Plays the video of the cached human-alarm message `messageId` in the
  // one-cell grid.
  void PlayAlarmMessage(int messageId);

  // Play controls, speed and play time (video_replay_page_play_controls.cpp).
  void PlayCells();
  void PauseCells();
  void TogglePause();
  // The speed menu's item names in order, for the layout in force.
  std::vector<std::wstring> SpeedMenuItems() const;
  bool SetSpeed(int exponent);
  void ToggleFullFrameRate();
  // Listening clips (video_replay_page_listening.cpp).
  int PlayTymbrClip(const SdkTymbrAudioItem& clip, const std::string& key, uint32_t t, HWND window, int mode);
  void ShowTymbrBar(const PlayWndInfo& record);
  // The clip that follows `current` among the clips after its end: the
  // same listening device first.
  static SdkTymbrAudioItem NextTymbrClip(const SdkTymbrAudioItem& current, const std::vector<SdkTymbrAudioItem>& after);
  // The copy of `clip` queued to play from `t` on (its offset grows by what
  // lies before t).
  static SdkTymbrAudioItem TymbrClipFrom(const SdkTymbrAudioItem& clip, uint32_t t);
  struct TymbrBarLook {
    int width;
    int height;
    const wchar_t* image;
  };
  static TymbrBarLook TymbrBarLookFor(size_t clips);

  // The POS trade whose video starts in `window` at `t` (the trade search
  // sets it): when that cell loads the video at that time, the trade goes to
  // its overlay and is forgotten. Null: no trade waits.
  void SetCurrentTrade(const TradeInfo& trade, HWND window, int64_t t) override;
  const TradeInfo* CurrentTrade() const { return curTrade.get(); }

  // The time entry dialog over BtnReplayTime, its answer and the date picker.
  void ShowTimeDialog();
  void OnTimeEntered(const LocalSystemTime& entered);
  void OnDatePicked(const LocalSystemTime& date);

  UI_DECLARE_EVENT_TABLE(CVideoReplayPage)

 private:
  void SelectCell(CReplayWndUI* cell);
  // Frame.
  DirectUICore::CControlUI* FindControl(const wchar_t* name) const override;
  void FindCells();
  void FindToolRow();
  void CreateTimeTip();
  void OnPageShown(DirectUICore::TNotifyUI& msg);
  LRESULT OnPageRefresh(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSize(WPARAM wParam, LPARAM lParam, bool& handled);
  bool NotifyCell(DirectUICore::TNotifyUI& msg);
  bool NotifyScale(DirectUICore::TNotifyUI& msg);
  bool NotifyListenBar(DirectUICore::TNotifyUI& msg);
  void ShowTimeTip(const DirectUICore::TNotifyUI& msg);
  void CancelFullScreen();
  void HideListenBar();
  HWND MainWindow() const override;
  bool GridShown() const override;
  DirectUICore::CContainerUI* SidePanel() const override { return pAppContainer; }
  DirectUICore::CPaintManagerUI* PaintManager() const override { return m_pPaintManager; }
  bool Synchronous() const;
  // A synchronous group one of whose cells plays: it takes no more devices.
  bool SyncPlaying() const;
  int PlayState(const CReplayWndUI* cell) const;

  // Grid.
  void OnStopAll(DirectUICore::TNotifyUI& msg);
  void OnSplitButton(DirectUICore::TNotifyUI& msg);
  void SetSplit(int count);
  // The split that holds `count` cells.
  void SetSplitForCount(int count);
  // 0 clears every entry and stops the debounce timer; 1-25 that cell's.
  void ClearPendingPlay(int index);
  void MakeCurrent(CReplayWndUI* cell);
  void ApplyResizeRule();
  // The cells' heights from the grid's current height (the split or the
  // expanded cell); runs whenever the grid changes size.
  void FitCellHeights();
  void CloseVideo(int number);
  void CloseInSyncGroup(CReplayWndUI* cell, int number);
  // A shown row's timeline takes its share of the timeline column.
  void ShowCellRow(int number, bool shown, int scaleHeight);
  void SetSourceButton(int source);
  DirectUICore::CControlUI* SplitButtonOf(int count) const;

  // Calendar strip.
  void OnDayButton(DirectUICore::TNotifyUI& msg);
  void ShowDayAt(int year, int month, int day);
  void CopyCurrentScaleToGroup();

  // Timers and legend.
  void OnLayoutTimer(DirectUICore::TNotifyUI& msg);
  void OnCellSelectedTimer();
  void StartTimer(UINT id, UINT periodMs);
  void StopTimer(UINT id);
  void OnRescaleTip(DirectUICore::TNotifyUI& msg);
  void PlaceLegend();

  // Record source.
  void OnSourceButton(DirectUICore::TNotifyUI& msg);
  void OnSourceItem(DirectUICore::TNotifyUI& msg);
  void ClearSameDeviceCells(CReplayWndUI* cell, const std::string& key);
  // Play events.
  CReplayWndUI* CellOfWindow(HWND window) const override;
  bool CellRecordOf(WPARAM wParam, PlayWndInfo* out) const;
  bool CopiedCellRecord(WPARAM wParam, PlayWndInfo* out) const;
  void BindTimelineOnStart(CReplayWndUI* cell, const PlayWndInfo& record, int code);
  void PlayDayPickedBeforeStart(CReplayWndUI* cell);
  void OnPlayFailedInGroup(CReplayWndUI* cell);
  LRESULT OnPlayStarted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoading(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayWaiting(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayStartResult(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNetworkDataFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReplayState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPauseState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSpeedResult(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCellFullScreen(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceToken(WPARAM wParam, LPARAM lParam, bool& handled);
  // A cell sent to a time none of its records holds.
  static constexpr uint8_t kAwaitCloudList = 1;
  static constexpr uint8_t kAwaitDeviceList = 2;
  void AwaitRecordLists(CReplayWndUI* cell, uint8_t lists);
  LRESULT OnRecordsKnown(WPARAM wParam, LPARAM lParam, bool& handled);
  bool PlaysWithoutRecord(CReplayWndUI* cell) const;
  void StopForNoRecord(CReplayWndUI* cell);
  bool TakeNoRecordStop(CReplayWndUI* cell, const PlayWndInfo& record, int code);
  // A cell sent to a time its lists did not cover plays without the
  // listening clip there, which is known only once the lists of that time
  // are in: it is taken up then.
  void TakeUpAwaitedClip(CReplayWndUI* cell);
  // Synchronous and multiple playback: a time asked of one cell (or of the
  // group, index 0), debounced, and the seek it makes.
  int PlayAtTime(int index, uint32_t t);
  void PlayCellsAtTime(int index, uint32_t t);
  void OnMultiPlaybackButton(DirectUICore::TNotifyUI& msg);
  void OnSyncPlaybackButton(DirectUICore::TNotifyUI& msg);
  void AfterModeSwitch();
  void ResetCellForMode(int number);
  void OnPendingPlayTimer();
  void OnAfterStopTimer();
  bool CellTakenSinceSwitch(int number) const;
  void PlayOneTarget(CReplayWndUI* cell, int mode, uint32_t t, bool synchronous, int recorded);
  // Opening devices.
  void OpenDeviceInCell(const SdkChannelInfo& record, bool chooseFree);
  bool CellIsFree(int number) const;
  void GiveSyncTimelineDevice(CReplayWndUI* cell, const std::string& serial);
  CReplayWndUI* CellAtCursor() const;
  LRESULT OnOpenReplay(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReplayDragEnter(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReplayDragOver(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReplayDragLeave(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReplayDrop(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStreamLimit(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMsgBoxStop(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnMsgBoxRestore(WPARAM wParam, LPARAM lParam, bool& handled);
  // Play controls.
  std::vector<CReplayWndUI*> ControlTargets() const;
  void CloseCell();
  bool SetFullFrameRate(CReplayWndUI* cell, bool on);
  void OnPlayButton(DirectUICore::TNotifyUI& msg);
  void OnPauseButton(DirectUICore::TNotifyUI& msg);
  void OnCloseButton(DirectUICore::TNotifyUI& msg);
  void OnSpeedButton(DirectUICore::TNotifyUI& msg);
  void OnSpeedItem(DirectUICore::TNotifyUI& msg);
  // The source and speed menus' items (the menus are built in code).
  void OnMenuItem(DirectUICore::TNotifyUI& msg);
  void OnFullFrameRateButton(DirectUICore::TNotifyUI& msg);
  LRESULT OnReplayCellSpace(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnReplayTimeButton(DirectUICore::TNotifyUI& msg);
  void OnDateSelected(DirectUICore::TNotifyUI& msg);
  LRESULT OnReplayTime(WPARAM wParam, LPARAM lParam, bool& handled);
  // Listening clips.
  LRESULT OnHlsNoFrame(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReplayLoading(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnTymbrAudioButton(DirectUICore::TNotifyUI& msg);
  void MarkPlayingTymbrItems(UINT_PTR tag, const wchar_t* image, bool visible);
  int32_t nDragFormat = 0;
  // The trade waiting for its video (its nKey the window) and that video's
  // play time.
  std::unique_ptr<TradeInfo> curTrade;
  int64_t curTradeTime = 0;
  void HandTradeToOverlay(CReplayWndUI* cell, const PlayWndInfo& record);

  DirectUICore::CContainerUI* pAppContainer = nullptr;
  CReplayWndUI* pCurCell = nullptr;
  CReplayWndUI* pFullScreenCell = nullptr;
  CReplayWndUI* pExpandedCell = nullptr;
  DirectUICore::CControlUI* pBtnStopAll = nullptr;
  DirectUICore::CControlUI* pBtnOneScreen = nullptr;
  DirectUICore::CControlUI* pBtnFourScreen = nullptr;
  DirectUICore::CControlUI* pBtnNineScreen = nullptr;
  DirectUICore::CControlUI* pBtnSixteenScreen = nullptr;
  DirectUICore::CControlUI* pBtnTwentyFiveScreen = nullptr;
  DirectUICore::CControlUI* pCurSplitButton = nullptr;
  DirectUICore::CControlUI* pBtnReplayTime = nullptr;
  DirectUICore::COptionUI* pBtnReplayScale = nullptr;
  DirectUICore::COptionUI* pBtnReplaySpeak = nullptr;
  DirectUICore::CSliderUI* pVolumeSlider = nullptr;
  DirectUICore::COptionUI* pBtnReplayFull = nullptr;
  CScaleTimeTipDlg* pTimeTipDlg = nullptr;
  PendingPlay pendingPlay[kCells + 1] = {};
  // Cells whose player the page stopped for want of a record: their stop
  // event keeps the timeline and shows the no-record state.
  bool stoppedForNoRecord[kCells + 1] = {};
  // The day the user picked in a cell whose play was asked for and has not
  // started yet (seconds since 1970; 0: none): the start would put the
  // calendar back to today, so it takes the pick up instead.
  uint32_t dayPickedBeforeStart[kCells + 1] = {};
  // The record lists each cell asked for and still waits for.
  uint8_t awaitedLists[kCells + 1] = {};
  // The cells that play at a time their lists did not cover when it was
  // asked for, and so without a listening clip.
  bool clipAwaited[kCells + 1] = {};
  DirectUICore::COptionUI* pBtnDay[31] = {};
  DirectUICore::CCalendarUI* pCalendar = nullptr;
  DirectUICore::CControlUI* pLbMonth = nullptr;
  DirectUICore::CContainerUI* pCalendarRow = nullptr;
  DirectUICore::CContainerUI* pToolRow = nullptr;
  // The tool row's lines, the first always shown.
  std::vector<DirectUICore::CContainerUI*> pToolLines;
  int calendarSizeKey = 0;
  int toolRowSizeKey = 0;
  // The date the day buttons show, kept for a re-fit when the row resizes.
  LocalSystemTime shownDate_{};
  bool sidePanelFitted_ = false;
  DirectUICore::CContainerUI* pScaleBody = nullptr;
  DirectUICore::CContainerUI* pScaleTip = nullptr;
  DirectUICore::CContainerUI* pListenBar = nullptr;
  DirectUICore::CButtonUI* pBtnPlay = nullptr;
  DirectUICore::CButtonUI* pBtnPause = nullptr;
  DirectUICore::CButtonUI* pBtnClose = nullptr;
  DirectUICore::CButtonUI* pBtnSpeed = nullptr;
  DirectUICore::CContainerUI* pFullFrameBox = nullptr;
  DirectUICore::COptionUI* pBtnFullFrameRate = nullptr;
  DirectUICore::COptionUI* pBtnMultiPlayback = nullptr;
  DirectUICore::COptionUI* pBtnSyncPlayback = nullptr;
  DirectUICore::CButtonUI* pBtnVideoSource = nullptr;
  DirectUICore::CButtonUI* pBtnVideoDownLoad = nullptr;
  DirectUICore::CTileLayoutUI* pLayout = nullptr;
  int32_t nSplitCount = 1;
  int layoutSizeKey = 0;
  DirectUICore::CButtonUI* pBtnReplayCheck = nullptr;
  DirectUICore::CControlUI* pLbReCheckShow = nullptr;

  CReplayWndUI* cells_[kCells + 1] = {};
  playback::CReplayScaleUI* scales_[kCells + 1] = {};

  // Cell tools, downloads, the store check and heat areas
  // (video_replay_page_tools.cpp, _side.cpp).
  // The volume slider's handler: the value for the selected cell; false
  // when refused.
  bool SetVolume(int value);
  // `selectedAtClick`: the option's state as the click left it.
  bool ToggleSound(bool selectedAtClick);
  bool ShowSoundState(HWND window);
  void ToggleDigitalZoom(bool selectedAtClick);
  bool CreateEvent();
  bool OnDownloadClicked();
  bool OpenVideoDownload();
  bool OpenAudioDownload();
  bool StartStoreCheck();
  void OpenOnlineCheck(const SdkExamPageInfo& task);
  void RequestHeatFlowForDay(const std::string& serial);
  void PassHeatToCell(const SdkHotPicInfo& heat);
  void RedrawHeatOverlays();
  PlayWndInfo CurrentRecord() const override;
  void OnSpeakButton(DirectUICore::TNotifyUI& msg);
  void OnVolumeChanged(DirectUICore::TNotifyUI& msg);
  void OnZoomButton(DirectUICore::TNotifyUI& msg);
  void OnFullButton(DirectUICore::TNotifyUI& msg);
  void OnSnapShotButton(DirectUICore::TNotifyUI& msg);
  void OnReportEventButton(DirectUICore::TNotifyUI& msg);
  void OnCreateEventButton(DirectUICore::TNotifyUI& msg);
  LRESULT OnTalkState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPageFullScreen(WPARAM wParam, LPARAM lParam, bool& handled);
  void OnDownloadButton(DirectUICore::TNotifyUI& msg);
  void OnDownloadMenuItem(DirectUICore::TNotifyUI& msg);
  void OnCheckButton(DirectUICore::TNotifyUI& msg);
  void OnHotAreaButton(DirectUICore::TNotifyUI& msg);
  LRESULT OnWidgetState(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnRightTip(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHotDevices(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHotKeliu(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHotArea(WPARAM wParam, LPARAM lParam, bool& handled);

  DirectUICore::CControlUI* pBtnHotArea = nullptr;
  CReplayRecording recording_{*this};
  CReplayPosSearch posSearch_{*this};
};
