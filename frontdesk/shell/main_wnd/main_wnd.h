#pragma once
// The client's main window, shown while a user is signed in: the title bar
// with the four tabs and the account menu, the three lists of the left
// panel, the live and playback areas with their side panels, full screen
// over the monitor list, the notification-area icon, the ways out of the
// signed-in state, the window's timers and the idle monitor, and the
// UI messages the relay window and the pages send it. It owns the seven
// pages that fill it; they see every notification and window message of
// the window (notifiers and message filters). Closing it ends the
// program's message loop.
#include <apigate/store_records.h>
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <atomic>
#include <memory>
#include <string>

#include "shell/main_wnd/idle_monitor.h"
#include "ui/pictures/picture_helpers.h"
#include "ui/pictures/snapshot_wait.h"

namespace DirectUICore {
class CSplitterUI;
}
struct PlayWndInfo;
class CTransTipDlg;
class CStartDlg;
class CMonitorPage;
class CPollPage;
class CDevMyListPage;
class CVideoPage;
class CVideoReplayPage;
class CDownLoadPage;
class CAppCenterPage;

// The account settings the service sends after login (the business
// configuration: password level, idle check and minutes, logo kind, a word
// not read here, watermark switch, colour and size code).
using AccountSettings = SdkBusConfigInfo;

class CMainWnd : public DirectUICore::CAppWindow {
 public:
  // Timers of the window (toolkit timers on VideoReplayPage, except the
  // native timers other components set on the window).
  static constexpr UINT kSnapshotTimer = 5301;
  static constexpr UINT kReportSnapshotTimer = 5302;
  static constexpr UINT kTipTimer = 5304;
  static constexpr UINT kStatusTimer = 5305;
  static constexpr UINT kKeliuCacheTimer = 5315;
  static constexpr UINT kCashCacheTimer = 5316;
  static constexpr UINT kNetworkTimer = 5318;
  static constexpr UINT kWidgetStatusTimer = 5345;
  static constexpr UINT kReplayStopTimer = 5346;
  static constexpr UINT kScreenShowMode = 10000;

  CMainWnd();
  ~CMainWnd() override;
  // The process's main window while it exists (there is one at most).
  static CMainWnd* Current();

  // Tab and list operations (also reached by the window's messages).
  void ShowLiveTab(bool skipWhenRestored);
  void ShowReplayTab();
  void ShowDownloadTab();
  void ShowAppCenterTab(bool refresh);
  void ShowDefaultList();
  void ShowMyList();
  void ShowPollList();
  // The view the sign-in opens on (the live tab and the default list),
  // unless another page or list has been shown since the window opened.
  void ShowSignInView();
  // Full screen of the live page (replay false) or the playback page.
  void SetFullScreen(bool on, bool replay);
  bool IsFullScreen() const { return fullScreen_; }
  // The transparent tip: position 0 below the middle, 1 near the top.
  void ShowTip(const std::wstring& text, int position);
  // Starts a timer of the window on VideoReplayPage.
  void StartTimer(UINT id, UINT elapseMs);
  void StopTimer(UINT id);
  bool TimerRuns(UINT id) const;
  const AccountSettings& accountSettings() const { return settings_; }
  IdleMonitor& idleMonitor() { return idle_; }
  // The introduction slides opened from the title menu, when they were.
  const CStartDlg* slides() const { return slides_.get(); }
  CVideoPage* videoPage() const { return videoPage_.get(); }
  CVideoReplayPage* replayPage() const { return replayPage_.get(); }
  CPollPage* pollPage() const { return pollPage_.get(); }
  CDevMyListPage* myListPage() const { return myListPage_.get(); }
  // The quit way (tray exit and the close choice).
  void Quit();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CMainWnd"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnFinalMessage(HWND hwnd) override;
  void OnLanguageChange() override;
  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // Frame (main_wnd.cpp).
  void OnRealVideo(DirectUICore::TNotifyUI& msg);
  void OnRecordReplay(DirectUICore::TNotifyUI& msg);
  void OnDownload(DirectUICore::TNotifyUI& msg);
  void OnAppCenter(DirectUICore::TNotifyUI& msg);
  void OnDefaultList(DirectUICore::TNotifyUI& msg);
  void OnMyList(DirectUICore::TNotifyUI& msg);
  void OnPollList(DirectUICore::TNotifyUI& msg);
  void OnHideLeft(DirectUICore::TNotifyUI& msg);
  void OnShowLeft(DirectUICore::TNotifyUI& msg);
  void OnHideRight(DirectUICore::TNotifyUI& msg);
  void OnShowRight(DirectUICore::TNotifyUI& msg);
  void OnReplayHideRight(DirectUICore::TNotifyUI& msg);
  void OnReplayShowRight(DirectUICore::TNotifyUI& msg);
  void OnFull(DirectUICore::TNotifyUI& msg);
  void OnReplayFull(DirectUICore::TNotifyUI& msg);
  void OnSplitter(DirectUICore::TNotifyUI& msg);

  // Title bar, menus, tray and leaving (main_wnd_title.cpp).
  void OnMinimise(DirectUICore::TNotifyUI& msg);
  void OnCloseButton(DirectUICore::TNotifyUI&) { CloseChoice(); }
  void OnMaximise(DirectUICore::TNotifyUI& msg);
  void OnRestore(DirectUICore::TNotifyUI& msg);
  void OnMenuButton(DirectUICore::TNotifyUI& msg);
  void OnMessageButton(DirectUICore::TNotifyUI& msg);
  void OnMenuItem(DirectUICore::TNotifyUI& msg);
  LRESULT OnTrayIcon(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnSignedInElsewhere(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPasswordChanged(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExitForUpdate(WPARAM wParam, LPARAM lParam, bool& handled);

  // Timers and UI messages (main_wnd_timers.cpp).
  void OnTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnShowDownloadTab(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowTipMessage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnShowPage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOpenApp(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPtzResult(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCellDoubleClick(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCheckFinished(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnExamOpen(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNothing(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnAppCenterShown(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPushMessage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnScreenShowMode(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUnreadCount(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPasswordLevel(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnOpenHumanAlarm(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHumanAlarmInfo(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnIdleTip(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnIdleProbe(WPARAM wParam, LPARAM lParam, bool& handled);
  // Whether video plays and a tour runs, for the idle monitor's thread.
  void AnswerIdleMonitor();
  LRESULT OnMsgBoxClosed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnBusinessAccount(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreReportReset(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreReportTimeout(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreReportData(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceListReady(WPARAM wParam, LPARAM lParam, bool& handled);
  // The URL-protocol start's page (wParam), when it is the pending one.
  LRESULT OnOpenAppPage(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceConfigClosed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnFaceUserDetail(WPARAM wParam, LPARAM lParam, bool& handled);
  // A blacklist message (its key) opened at its arrival.
  LRESULT OnFaceOpen(WPARAM wParam, LPARAM lParam, bool& handled);
  // Snapshots (main_wnd_snapshot.cpp).
  LRESULT OnSnapshot(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnUserList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCreateEvent(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnReportEvent(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnVideoPageShown(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnCashSnapshot(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnHumanAlarmSnapshot(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnEventCreatedMain(WPARAM wParam, LPARAM lParam, bool& handled);
  // Inspections, templates and store details (main_wnd_timers.cpp).
  LRESULT OnCheckTemplateList(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnStoreReportState(WPARAM wParam, LPARAM lParam, bool& handled);
  // The row buttons of the app centre's inspection rows (`BtnItemAudit`,
  // `BtnItemContinue`) and of the device tree's store rows
  // (`StoreReportIcon`).
  void OnRowButton(DirectUICore::TNotifyUI& msg);
  void OnItemAudit(DirectUICore::TNotifyUI& msg);
  void OnItemContinue(DirectUICore::TNotifyUI& msg);
  void OnStoreReportIcon(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CMainWnd)

 private:
  DirectUICore::CControlUI* Control(const wchar_t* name) const { return FindControl(name); }
  void FindControls();
  void CreatePages();
  void HostOnePage(class CBasePage& page, const wchar_t* root);
  void SizeFromMonitor();
  void CentreHideButtons();
  void SelectTab(DirectUICore::CControlUI* button);
  void SelectList(DirectUICore::CControlUI* button, DirectUICore::CControlUI* page);
  // The left panel as the live and playback tabs show it, or none of it.
  void ShowLeftPanel(bool shown);
  void SwapMainArea(DirectUICore::CControlUI* area);
  void LeaveFullScreenOnCurrentTab();
  void ShowFullScreenChrome(bool on, bool replay);
  void PlaceOverMonitor(bool on, bool replay);
  void OnNativeTimer(UINT id);
  void OnSize(WPARAM kind);
  void OnExitSizeMove();
  void AddTrayIcon();
  void RemoveTrayIcon();
  void OpenTitleMenu();
  void OpenTrayMenu();
  void CloseChoice();
  void Logout();
  void LeaveThroughDaemon(const std::string& restart);
  void SwapPanels(const wchar_t* hidden, const wchar_t* shown);
  void Minimise();
  void NetworkCheck();
  void WidgetStatusQuery();
  void ResetStartCheckButtons();
  void SetStartCheckButton(bool replay, uint64_t tag, const wchar_t* image, const char* textKey);
  void ApplyAccountSettings(const AccountSettings& settings);
  void StartIdleMonitor();
  void PictureWait(UINT timer);
  // The window's play record when it plays (and the user may take
  // snapshots); false after the box that says why not.
  bool PlayingWindow(HWND window, PlayWndInfo* info);
  bool PlayingWindowWithRight(HWND window, PlayWndInfo* info);
  // False after the box when the record is a virtual device (no pictures);
  // `suffixKey` names the text that follows the box's first sentence.
  bool RealDevice(const PlayWndInfo& info, const char* suffixKey);
  void OpenSnapshotDialogForPicture(int32_t storeId, int32_t deviceId, int32_t channel);
  void ShowSnapshotDialogPicture(const std::wstring& picture);
  // The configured snapshot folder; empty after the box when it is missing.
  std::wstring SnapshotFolder();

  DirectUICore::CControlUI* btnMax_ = nullptr;
  DirectUICore::CControlUI* btnRestore_ = nullptr;
  DirectUICore::CControlUI* btnMenu_ = nullptr;
  DirectUICore::CControlUI* btnMsg_ = nullptr;
  DirectUICore::CControlUI* btnHideLeft_ = nullptr;
  DirectUICore::CControlUI* btnShowLeft_ = nullptr;
  DirectUICore::CControlUI* currentTab_ = nullptr;
  DirectUICore::CControlUI* currentListButton_ = nullptr;
  DirectUICore::CControlUI* currentListPage_ = nullptr;
  DirectUICore::CControlUI* currentMainArea_ = nullptr;
  DirectUICore::CControlUI* timerHost_ = nullptr;
  DirectUICore::CSplitterUI* splitter_ = nullptr;

  std::unique_ptr<CMonitorPage> monitorPage_;
  std::unique_ptr<CPollPage> pollPage_;
  std::unique_ptr<CDevMyListPage> myListPage_;
  std::unique_ptr<CVideoPage> videoPage_;
  std::unique_ptr<CVideoReplayPage> replayPage_;
  std::unique_ptr<CDownLoadPage> downloadPage_;
  std::unique_ptr<CAppCenterPage> appCenterPage_;

  bool fullScreen_ = false;
  bool leftCollapsed_ = false;
  // Another page or list than the sign-in view has been shown: the sign-in's
  // late answers leave it in place.
  bool pageChosen_ = false;
  bool controlPanelCollapsed_ = true;
  bool minimiseAllowed_ = true;
  bool trayShown_ = false;
  bool leaving_ = false;
  bool replayPanelCollapsed_ = false;
  CTransTipDlg* tip_ = nullptr;
  std::unique_ptr<CStartDlg> slides_;
  AccountSettings settings_{0, 0, 0, -1, -1, 0, 0, 0};
  IdleMonitor idle_;
  std::atomic<bool> idleVideoPlays_{false};
  std::atomic<bool> idleTourRuns_{false};
  AddNameForPic stamper_;
  int snapshotTarget_ = 0;  // 0 the snapshot dialog
  SnapshotWait snapshotWait_;
  std::wstring snapshotPath_;
  AddNameForPic reportNames_;  // the event-report dialog's own name table
  SnapshotWait reportWait_;
  std::wstring reportPath_;
};
