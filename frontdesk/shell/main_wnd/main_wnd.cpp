/*
 * Runs the client's main window: it hosts seven pages in containers of one layout, switches tabs
 * and device lists, and handles collapsed panels, full screen and tips. Init caches the controls
 * first, then creates the pages, and only then starts timers and shows the default list. Each
 * switch works from the remembered button, area or list page, so it undoes just the previous
 * choice. The shared context carries the tab number (1 live, 2 playback, 3 downloads, 4
 * application centre) and the list mode. Collapse flags are kept apart from visibility, so panels
 * return as the user left them.
 */
#include "recognition/faces/face_shop_dlg.h"
#include "shell/main_wnd/main_wnd.h"
#include "inspection/online_check/collection_dlg.h"
#include "devconfig/device_config_dlg.h"
#include "video/snapshots/report_event_dlg.h"

#include <hublet/hublet.h>
#include <vexor/base/clock.h>
#include <vexor/base/folders.h>
#include <vexor/base/text.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/control.h>
#include <vexor/directui/drag_drop.h>
#include <vexor/directui/splitter.h>
#include <vexor/win32/windows.h>

#include "video/overlays/cash_info_cache.h"
#include "base/app_context.h"
#include "shell/start_dlg.h"
#include "base/upload_statistics.h"
#include "base/wm_ui_ids.h"
#include "devices/group_device_tree.h"
#include "devices/monitor_list.h"
#include "devices/poll_list.h"
#include "devices/monitor_page.h"
#include "devices/mylist_page.h"
#include "devices/poll_page.h"
#include "playback/downloads/download_page.h"
#include "ui/base_page.h"
#include "video/page/video_page_controls.h"
#include "appcenter/app_center_page.h"
#include "playback/page/video_replay_page.h"
#include "video/page/video_page.h"
#include "video/snapshots/event_host_launch.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "base/helpers/text_convert.h"
#include "ui/tip_dialogs.h"
#include "inspection/export/exam_export_worker.h"

using DirectUICore::CControlUI;
using DirectUICore::TNotifyUI;

namespace {

constexpr int kMainMinWidth = 1024;
constexpr int kMainMinHeight = 675;
constexpr int kMainCaptionHeight = 75;
constexpr UINT kMainDropFormatDevice = 1281;
constexpr UINT kMainDropFormatGroup = 1282;
// These three are in milliseconds: 20 seconds, two hours and five seconds.
constexpr uint32_t kMainReplayStopMs = 20000;
constexpr uint32_t kMainWidgetStatusMs = 7200000;
constexpr uint32_t kMainTipMs = 5000;

// The rectangle the window had before it went full screen (one per
// process: there is one main window).
RECT& SavedWindowRect() {
  static RECT rect{};
  return rect;
}

// Set in Init and cleared in the destructor, so Current() gives null before the one and after the
// other.
CMainWnd*& CurrentMainWindow() {
  static CMainWnd* window = nullptr;
  return window;
}

// Makes a context when there is none yet, so callers can use the reference without a null check.
AppContext& MainContext() {
  AppContext* context = GetAppContext();
  return context ? *context : *ResetAppContext();
}

}  // namespace

UI_BEGIN_EVENT_TABLE(CMainWnd, DirectUICore::CAppWindow)
UI_ON_NOTIFY(L"click", L"BtnRealVideo", OnRealVideo)
UI_ON_NOTIFY(L"click", L"BtnRecordReplay", OnRecordReplay)
UI_ON_NOTIFY(L"click", L"BtnDownload", OnDownload)
UI_ON_NOTIFY(L"click", L"BtnAppCenter", OnAppCenter)
UI_ON_NOTIFY(L"click", L"BtnDefaultList", OnDefaultList)
UI_ON_NOTIFY(L"click", L"BtnMyList", OnMyList)
UI_ON_NOTIFY(L"click", L"BtnPollList", OnPollList)
UI_ON_NOTIFY(L"click", L"BtnHideLeft", OnHideLeft)
UI_ON_NOTIFY(L"click", L"BtnShowLeft", OnShowLeft)
UI_ON_NOTIFY(L"click", L"BtnHideRight", OnHideRight)
UI_ON_NOTIFY(L"click", L"BtnShowRight", OnShowRight)
UI_ON_NOTIFY(L"click", L"BtnReplayHideRight", OnReplayHideRight)
UI_ON_NOTIFY(L"click", L"BtnReplayShowRight", OnReplayShowRight)
UI_ON_NOTIFY(L"click", L"BtnFull", OnFull)
UI_ON_NOTIFY(L"click", L"BtnReplayFull", OnReplayFull)
UI_ON_NOTIFY(L"splitterchanged", L"SplitterLeft", OnSplitter)
UI_ON_NOTIFY(L"click", L"BtnMin", OnMinimise)
UI_ON_NOTIFY(L"click", L"BtnClose", OnCloseButton)
UI_ON_NOTIFY(L"click", L"BtnMax", OnMaximise)
UI_ON_NOTIFY(L"click", L"BtnRestore", OnRestore)
UI_ON_NOTIFY(L"click", L"BtnMenu", OnMenuButton)
UI_ON_NOTIFY(L"click", L"BtnMsg", OnMessageButton)
UI_ON_NOTIFY(L"itemclick", L"", OnMenuItem)
UI_ON_NOTIFY(L"timer", L"VideoReplayPage", OnTimer)
UI_ON_MESSAGE(WM_UI_TRAY_ICON, OnTrayIcon)
UI_ON_MESSAGE(WM_UI_RELOGIN_ELSEWHERE, OnSignedInElsewhere)
UI_ON_MESSAGE(WM_UI_RELOGIN_ELSEWHERE2, OnSignedInElsewhere)
UI_ON_MESSAGE(WM_UI_PASSWORD_CHANGED, OnPasswordChanged)
UI_ON_MESSAGE(WM_UI_EXIT_FOR_UPDATE, OnExitForUpdate)
UI_ON_MESSAGE(WM_UI_SHOW_DOWNLOAD_TAB, OnShowDownloadTab)
UI_ON_MESSAGE(WM_UI_SHOW_TIP, OnShowTipMessage)
UI_ON_MESSAGE(WM_UI_SHOW_PAGE, OnShowPage)
UI_ON_MESSAGE(WM_UI_OPEN_APP, OnOpenApp)
UI_ON_MESSAGE(WM_UI_PTZ_RESULT, OnPtzResult)
UI_ON_MESSAGE(WM_UI_CELL_DBLCLICK, OnCellDoubleClick)
UI_ON_MESSAGE(WM_UI_CHECK_FINISHED, OnCheckFinished)
UI_ON_MESSAGE(WM_UI_EXAM_OPEN, OnExamOpen)
UI_ON_MESSAGE(WM_UI_EXAM_ADDED_MAIN, OnNothing)
UI_ON_MESSAGE(WM_UI_APP_CENTER_SHOWN, OnAppCenterShown)
UI_ON_MESSAGE(WM_UI_PUSH_MESSAGE, OnPushMessage)
UI_ON_MESSAGE(CMainWnd::kScreenShowMode, OnScreenShowMode)
UI_ON_MESSAGE(WM_UI_UNREAD_COUNT, OnUnreadCount)
UI_ON_MESSAGE(WM_UI_PASSWORD_LEVEL, OnPasswordLevel)
UI_ON_MESSAGE(WM_UI_OPEN_HUMAN_ALARM, OnOpenHumanAlarm)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_INFO, OnHumanAlarmInfo)
UI_ON_MESSAGE(WM_UI_IDLE_TIP, OnIdleTip)
UI_ON_MESSAGE(WM_UI_IDLE_PROBE, OnIdleProbe)
UI_ON_MESSAGE(WM_UI_MSGBOX_CLOSED, OnMsgBoxClosed)
UI_ON_MESSAGE(WM_UI_BUSINESS_ACCOUNT, OnBusinessAccount)
UI_ON_MESSAGE(WM_UI_STORE_REPORT_RESET, OnStoreReportReset)
UI_ON_MESSAGE(WM_UI_STORE_REPORT_TIMEOUT, OnStoreReportTimeout)
UI_ON_MESSAGE(WM_UI_STORE_REPORT_DATA, OnStoreReportData)
UI_ON_MESSAGE(WM_UI_DEVICE_LIST_READY, OnDeviceListReady)
UI_ON_MESSAGE(WM_UI_OPEN_APP_PAGE, OnOpenAppPage)
UI_ON_MESSAGE(WM_UI_DEVICE_CONFIG_CLOSED, OnDeviceConfigClosed)
UI_ON_MESSAGE(WM_UI_SNAPSHOT, OnSnapshot)
UI_ON_MESSAGE(WM_UI_CREATE_EVENT, OnCreateEvent)
UI_ON_MESSAGE(WM_UI_REPORT_EVENT, OnReportEvent)
UI_ON_MESSAGE(WM_UI_VIDEO_PAGE_SHOWN, OnVideoPageShown)
UI_ON_MESSAGE(WM_UI_FACE_USER_DETAIL, OnFaceUserDetail)
UI_ON_MESSAGE(WM_UI_FACE_OPEN, OnFaceOpen)
UI_ON_MESSAGE(WM_UI_USER_LIST, OnUserList)
UI_ON_MESSAGE(WM_UI_CASH_SNAPSHOT, OnCashSnapshot)
UI_ON_MESSAGE(WM_UI_HUMAN_ALARM_SNAPSHOT, OnHumanAlarmSnapshot)
UI_ON_MESSAGE(WM_UI_EVENT_CREATED_MAIN, OnEventCreatedMain)
UI_ON_MESSAGE(WM_UI_CHECK_TEMPLATE_LIST, OnCheckTemplateList)
UI_ON_MESSAGE(WM_UI_STORE_REPORT_STATE, OnStoreReportState)
// Last: clicks no entry above took, among them the buttons of list rows
// built from the lists' own row layouts.
UI_ON_NOTIFY(L"click", L"", OnRowButton)
UI_END_EVENT_TABLE()

CMainWnd::CMainWnd() : CAppWindow(L"MAIN_WND.xml", 255, true) {
  // The play lists and the tour store belong to the GUI thread: each look
  // of the monitor's thread reads the answers the GUI thread last gave and
  // posts the question again, so the thread never waits on this window.
  idle_.SetProbes(IdleMonitor::Probes{[this] {
                                        // The post returns at once, and the value read next is the
                                        // answer to an earlier question, usually one look of 300
                                        // ms old. Both probes use this window, so the monitor has
                                        // to be stopped before the window's members go.
                                        PostMessageW(GetHWND(), WM_UI_IDLE_PROBE, 0, 0);
                                        return idleVideoPlays_.load();
                                      },
                                      [this] { return idleTourRuns_.load(); }});
}

CMainWnd* CMainWnd::Current() { return CurrentMainWindow(); }

CMainWnd::~CMainWnd() {
  // First: the monitor's thread may be asking this window about the pages.
  idle_.Stop();
  if (CurrentMainWindow() == this) CurrentMainWindow() = nullptr;
  // The pages leave the window's layout manager while all of them still exist; the objects are
  // destroyed only afterwards.
  for (CBasePage* page : std::initializer_list<CBasePage*>{videoPage_.get(), pollPage_.get(), myListPage_.get(),
                                                            replayPage_.get(), monitorPage_.get(),
                                                            downloadPage_.get(), appCenterPage_.get()}) {
    if (page) UnhostPage(*page, pm_);
  }
  // The live page was given a plain pointer to the playback page in CreatePages, so it goes before
  // replayPage_.
  videoPage_.reset();
  pollPage_.reset();
  myListPage_.reset();
  replayPage_.reset();
  monitorPage_.reset();
  downloadPage_.reset();
  appCenterPage_.reset();
  // These objects are reached through static functions and are not members of the window, so the
  // destructor has to release them by name.
  CFaceShopDlg::Destroy();
  inspection::ExamExportWorker::ReleaseInstance();
  ReportEventDlg::Destroy();
  CCollectionDlg::DestroyInstance();
  CDeviceConfigDlg::ReleaseInstance();
}

void CMainWnd::Init() {
  // Set before the pages are created, so code that runs during the rest of Init already gets this
  // window from Current().
  CurrentMainWindow() = this;
  // Sizing comes before btnMax_ is looked up. HandleMessage passes WM_SIZE on to OnSize only when
  // that pointer is set, so this first resize swaps no buttons and sends no activity report.
  SizeFromMonitor();
  btnMax_ = Control(L"BtnMax");
  btnRestore_ = Control(L"BtnRestore");
  btnMenu_ = Control(L"BtnMenu");
  if (HubletLogin* login = GetLoginPtr(); login && btnMenu_) {
    const SdkUserInfo* user = login->GetUserInfo();
    std::string shown = user ? vexbase::FieldText(user->achRealName) : std::string();
    // The account name replaces an empty real name; without user information both the button text
    // and its tooltip are set empty.
    if (shown.empty() && user) shown = vexbase::FieldText(user->achUserName);
    btnMenu_->SetText(Utf8ToCString(shown.c_str()));
    btnMenu_->SetToolTip(Utf8ToCString(shown.c_str()));
  }
  FindControls();
  CreatePages();
  // Starting values for SelectTab and SwapMainArea, which enable the previous button and hide the
  // previous area on the first switch.
  currentTab_ = Control(L"BtnRealVideo");
  currentMainArea_ = Control(L"MainPage");
  if (splitter_) splitter_->SetVertical(false);
  DirectUICore::RegisterDropTarget(GetHWND(), {kMainDropFormatDevice, kMainDropFormatGroup});
  AddTrayIcon();
  if (!tip_) {
    tip_ = new CTransTipDlg();
    // When the tip window cannot be created, tip_ goes back to null; ShowTip and PlaceOverMonitor
    // test it, so the main window works on without tips.
    if (!tip_->Create(GetHWND(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
      delete tip_;
      tip_ = nullptr;
    }
  }
  // With these set first, ShowDefaultList finds its own button and page already current: it hides
  // nothing, disables the button and shows the page.
  currentListPage_ = Control(L"DevDefaultPage");
  currentListButton_ = Control(L"BtnDefaultList");
  ShowDefaultList();
  // StartTimer needs the timerHost_ that FindControls has looked up; started any earlier, this
  // timer would silently not run.
  StartTimer(kWidgetStatusTimer, kMainWidgetStatusMs);
  HubletLogin* login = GetLoginPtr();
  // For company kind 1 the live and playback pages show their report-event layouts in place of the
  // create-event, check and empty ones. Other kinds keep the visibility set by the layout.
  if (login && login->GetCompanyKind() == 1) {
    for (const wchar_t* name : {L"ly_video_create_event", L"ly_replay_create_event", L"ly_video_check",
                                L"ly_video_empty", L"ly_replay_check", L"ly_replay_empty"}) {
      if (CControlUI* control = Control(name)) control->SetVisible(false);
    }
    for (const wchar_t* name : {L"ly_video_report_event", L"ly_replay_report_event"}) {
      if (CControlUI* control = Control(name)) control->SetVisible(true);
    }
  }
  CentreHideButtons();
}

// Once the window has its size: the floating hide buttons sit in the
// vertical middle of their panels, their x as the layout gave it.
void CMainWnd::CentreHideButtons() {
  // The parents' rectangles are read below, so the layout has to be brought up to date first;
  // otherwise the middle would be worked out from old heights.
  pm_.UpdateLayout();
  for (const wchar_t* name : {L"BtnHideLeft", L"BtnHideRight"}) {
    CControlUI* button = Control(name);
    if (!button || !button->IsFloat() || !button->GetParent()) continue;
    const RECT parent = button->GetParent()->GetPos();
    RECT pos = button->GetFloatPos();
    const int height = pos.bottom - pos.top;
    // Only the parent's height counts, because a float position is relative to the parent. In a
    // panel 600 high, a button 61 high gets top 300 - 30 = 270 and bottom 331.
    pos.top = (parent.bottom - parent.top) / 2 - height / 2;
    pos.bottom = pos.top + height;
    button->SetFloatPos(pos);
  }
}

void CMainWnd::SizeFromMonitor() {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // Without monitor data the window keeps the size it already has.
  if (!GetMonitorInfoW(MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTONEAREST), &info)) return;
  const int monitorWidth = info.rcMonitor.right - info.rcMonitor.left;
  const int monitorHeight = info.rcMonitor.bottom - info.rcMonitor.top;
  // Three quarters of the monitor's width and five sixths of its height, but not below the
  // minimum. 1920 x 1080 gives 1440 x 900; 1280 x 720 would give 960 x 600 and is raised to 1024 x
  // 675. The division comes first, so remainders are dropped before multiplying.
  const int width = std::max(kMainMinWidth, monitorWidth / 4 * 3);
  const int height = std::max(kMainMinHeight, monitorHeight / 6 * 5);
  SetWindowPos(GetHWND(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainWnd::FindControls() {
  btnMsg_ = Control(L"BtnMsg");
  if (btnMsg_) btnMsg_->SetEnabled(false);
  btnHideLeft_ = Control(L"BtnHideLeft");
  btnShowLeft_ = Control(L"BtnShowLeft");
  timerHost_ = Control(L"VideoReplayPage");
  // A control that is missing or of another type gives null, which Init and OnSplitter check
  // before using the splitter.
  splitter_ = dynamic_cast<DirectUICore::CSplitterUI*>(Control(L"SplitterLeft"));
}

void CMainWnd::HostOnePage(CBasePage& page, const wchar_t* root) {
  // The cast gives null when the root is missing or is no container, and HostPage is called with
  // that null.
  auto* container = dynamic_cast<DirectUICore::CContainerUI*>(Control(root));
  HostPage(page, container, this, pm_);
}

void CMainWnd::CreatePages() {
  monitorPage_ = std::make_unique<CMonitorPage>();
  HostOnePage(*monitorPage_, L"DevDefaultPage");
  myListPage_ = std::make_unique<CDevMyListPage>();
  HostOnePage(*myListPage_, L"DevMyPage");
  replayPage_ = std::make_unique<CVideoReplayPage>();
  HostOnePage(*replayPage_, L"VideoReplayPage");
  videoPage_ = std::make_unique<CVideoPage>();
  HostOnePage(*videoPage_, L"VideoPage");
  // This needs the playback page to exist already, which is why replayPage_ is created before
  // videoPage_.
  videoPage_->SetReplayPage(replayPage_.get());
  pollPage_ = std::make_unique<CPollPage>();
  HostOnePage(*pollPage_, L"PollPage");
  downloadPage_ = std::make_unique<CDownLoadPage>();
  downloadPage_->SetWatermarked(settings_.nIsWatermark != 0);
  HostOnePage(*downloadPage_, L"DownLoadPage");
  appCenterPage_ = std::make_unique<CAppCenterPage>();
  HostOnePage(*appCenterPage_, L"AppCenterPage");
}

CControlUI* CMainWnd::CreateControl(LPCWSTR className) {
  if (!className) return nullptr;
  // The factories are asked in turn and the first control returned wins. A class name that none of
  // them knows ends with whatever CreateVideoPageControl returns.
  if (CControlUI* deviceList = CreateDeviceListControl(className)) return deviceList;
  if (CControlUI* monitorList = CreateMonitorListControl(className)) return monitorList;
  if (CControlUI* pollList = CreatePollListControl(className)) return pollList;
  if (CControlUI* replay = CreateReplayPageControl(className)) return replay;
  return CreateVideoPageControl(className);
}

LRESULT CMainWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (btnMax_) OnSize(wParam);
      break;
    case WM_EXITSIZEMOVE:
      OnExitSizeMove();
      break;
    case WM_TIMER:
      if (btnMax_) OnNativeTimer(static_cast<UINT>(wParam));
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && fullScreen_) LeaveFullScreenOnCurrentTab();
      break;
    default:
      break;
  }
  // The base class sees each message as well, including the ones acted on above, so Escape and the
  // size changes keep their normal handling.
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CMainWnd::OnSize(WPARAM kind) {
  // The two kinds left out, SIZE_MAXSHOW and SIZE_MAXHIDE, tell of another window being restored
  // or maximised, not of this one.
  if (kind != SIZE_RESTORED && kind != SIZE_MINIMIZED && kind != SIZE_MAXIMIZED) return;
  // Minimising leaves the two buttons alone, so they still match the window's state when it comes
  // back from the taskbar.
  if (kind != SIZE_MINIMIZED && btnRestore_) {
    btnMax_->SetVisible(kind == SIZE_RESTORED);
    btnRestore_->SetVisible(kind == SIZE_MAXIMIZED);
  }
  // The activity report tells the service whether the client is out of sight.
  if (HubletQzSdk* player = GetQzSdkPtr()) player->ReportActEx(kind == SIZE_MINIMIZED);
}

void CMainWnd::OnExitSizeMove() {
  if (!btnMax_ || !btnRestore_) return;
  // Dragging can itself maximise or restore a window, for example at the screen's top edge, so the
  // buttons are matched to the real state once the move has ended. A minimised window changes
  // neither.
  if (::IsZoomed(GetHWND())) {
    btnMax_->SetVisible(false);
    btnRestore_->SetVisible(true);
  } else if (!::IsIconic(GetHWND())) {
    btnMax_->SetVisible(true);
    btnRestore_->SetVisible(false);
  }
}

void CMainWnd::LeaveFullScreenOnCurrentTab() {
  // Full screen has a live and a playback form, and the tab tells which set of panels to bring
  // back; tabs 3 and 4 have none, so nothing is done there.
  const int tab = MainContext().nCurTab;
  if (tab == 1) SetFullScreen(false, false);
  if (tab == 2) SetFullScreen(false, true);
}

// --- timers of the window

void CMainWnd::StartTimer(UINT id, UINT elapseMs) {
  // The window's timers are set on the VideoReplayPage control, which is why the event table takes
  // their ticks as notifications of that name. Without the control no timer starts.
  if (timerHost_) pm_.SetTimer(timerHost_, id, elapseMs);
}

void CMainWnd::StopTimer(UINT id) {
  if (timerHost_) pm_.KillTimer(timerHost_, id);
}

bool CMainWnd::TimerRuns(UINT id) const { return timerHost_ && pm_.HasTimer(timerHost_, id); }

// --- tabs

void CMainWnd::SelectTab(CControlUI* button) {
  if (!button) return;
  if (currentTab_ && currentTab_ != button) currentTab_->SetEnabled(true);
  // The current tab is the disabled button: it cannot be clicked again until another tab is chosen
  // and enables it.
  button->SetEnabled(false);
  currentTab_ = button;
}

void CMainWnd::SwapMainArea(CControlUI* area) {
  if (!area) return;
  // Live and playback share MainPage, so going from one to the other keeps the area visible
  // throughout.
  if (currentMainArea_ && currentMainArea_ != area) currentMainArea_->SetVisible(false);
  area->SetVisible(true);
  currentMainArea_ = area;
}

void CMainWnd::ShowLiveTab(bool skipWhenRestored) {
  // With skipWhenRestored set, a live page that reports itself restored stops the switch before
  // anything changes, so the present tab stays.
  if (skipWhenRestored && videoPage_ && videoPage_->IsRestored()) return;
  if (CControlUI* page = Control(L"VideoPage")) page->SetVisible(true);
  if (CControlUI* page = Control(L"VideoReplayPage")) page->SetVisible(false);
  SwapMainArea(Control(L"MainPage"));
  SelectTab(Control(L"BtnRealVideo"));
  ShowLeftPanel(true);
  // The download and application centre tabs hide the list page without forgetting it, so the list
  // last chosen comes back here.
  if (currentListPage_) currentListPage_->SetVisible(true);
  MainContext().nCurTab = 1;
  // Started by the three other tabs and stopped by ShowReplayTab: going back to playback within 20
  // seconds cancels it before its first tick.
  StartTimer(kReplayStopTimer, kMainReplayStopMs);
  // Posted, not sent, so the message is handled after this switch has finished and nCurTab already
  // holds the new number.
  PostMessageW(MainContext().hMainWnd, WM_UI_TAB_CHANGED, 0, 0);
}

void CMainWnd::ShowReplayTab() {
  // The download, application centre, my list and poll list switches set this flag too;
  // ShowLiveTab and ShowDefaultList leave it as it is.
  pageChosen_ = true;
  if (CControlUI* page = Control(L"VideoReplayPage")) page->SetVisible(true);
  if (CControlUI* page = Control(L"VideoPage")) page->SetVisible(false);
  SwapMainArea(Control(L"MainPage"));
  SelectTab(Control(L"BtnRecordReplay"));
  ShowLeftPanel(true);
  if (currentListPage_) currentListPage_->SetVisible(true);
  MainContext().nCurTab = 2;
  StopTimer(kReplayStopTimer);
  PostMessageW(MainContext().hMainWnd, WM_UI_TAB_CHANGED, 0, 0);
}

void CMainWnd::ShowDownloadTab() {
  pageChosen_ = true;
  if (currentListPage_) currentListPage_->SetVisible(false);
  ShowLeftPanel(false);
  SwapMainArea(Control(L"DownLoadPage"));
  SelectTab(Control(L"BtnDownload"));
  MainContext().nCurTab = 3;
  StartTimer(kReplayStopTimer, kMainReplayStopMs);
  PostMessageW(MainContext().hMainWnd, WM_UI_TAB_CHANGED, 0, 0);
}

void CMainWnd::ShowAppCenterTab(bool refresh) {
  pageChosen_ = true;
  if (currentListPage_) currentListPage_->SetVisible(false);
  ShowLeftPanel(false);
  SwapMainArea(Control(L"AppCenterPage"));
  SelectTab(Control(L"BtnAppCenter"));
  if (appCenterPage_) {
    appCenterPage_->RefreshCheckFilters();
    // Refreshing the app buttons opens the selected application again and
    // asks the online check's list again.
    if (refresh) {
      appCenterPage_->RefreshAppButtons();
    } else {
      appCenterPage_->LoadShownExamList();
    }
  }
  MainContext().nCurTab = 4;
  StartTimer(kReplayStopTimer, kMainReplayStopMs);
  PostMessageW(MainContext().hMainWnd, WM_UI_TAB_CHANGED, 0, 0);
}

// --- lists of the left panel

// The device lists serve the live and playback tabs only: on the others the
// panel would stand empty beside the page, which takes its room instead.
void CMainWnd::ShowLeftPanel(bool shown) {
  const auto show = [this](const wchar_t* name, bool visible) {
    if (CControlUI* control = Control(name)) control->SetVisible(visible);
  };
  // With shown false all three are hidden. Otherwise leftCollapsed_ picks either the narrow strip
  // or the full panel, so a panel the user collapsed is still collapsed after a visit to another
  // tab or to full screen.
  show(L"LeftSide", shown && leftCollapsed_);
  show(L"MonitorPage", shown && !leftCollapsed_);
  show(L"SplitterLeft", shown);
}

void CMainWnd::SelectList(CControlUI* button, CControlUI* page) {
  if (currentListButton_ && currentListButton_ != button) currentListButton_->SetEnabled(true);
  if (button) button->SetEnabled(false);
  currentListButton_ = button;
  // This test and the comparisons below need the old page, so currentListPage_ is replaced only at
  // the end.
  const bool wasPoll = currentListPage_ && currentListPage_->GetName() == L"PollPage";
  if (currentListPage_ && currentListPage_ != page) currentListPage_->SetVisible(false);
  // The tour page's refresh timer runs only while its list is shown.
  if (wasPoll && page != currentListPage_ && pollPage_) pollPage_->StopRefreshTimer();
  if (page) page->SetVisible(true);
  currentListPage_ = page;
}

void CMainWnd::ShowDefaultList() {
  // The list mode is 1001 for the default list, 1002 for my list and 1003 for the poll list. It is
  // set before the switch, so it already fits when the list appears.
  MainContext().nLeftListMode = 1001;
  SelectList(Control(L"BtnDefaultList"), Control(L"DevDefaultPage"));
}

void CMainWnd::ShowMyList() {
  pageChosen_ = true;
  MainContext().nLeftListMode = 1002;
  SelectList(Control(L"BtnMyList"), Control(L"DevMyPage"));
}

void CMainWnd::ShowPollList() {
  pageChosen_ = true;
  MainContext().nLeftListMode = 1003;
  SelectList(Control(L"BtnPollList"), Control(L"PollPage"));
  // Only the tab number is set here; the live page itself is brought up by ShowLiveTab, which
  // OnPollList calls first.
  MainContext().nCurTab = 1;
  if (pollPage_) {
    pollPage_->UpdateEmptyTip();
    pollPage_->LoadGroups();
    pollPage_->RefreshTourState();
  }
  if (CControlUI* chooser = Control(L"ScreenContainer")) chooser->SetVisible(false);
}

void CMainWnd::OnRealVideo(TNotifyUI&) { ShowLiveTab(false); }

void CMainWnd::OnRecordReplay(TNotifyUI&) {
  // The list is chosen first because ShowReplayTab shows whatever list page is current. Coming
  // from the poll list, this also stops that page's refresh timer.
  ShowDefaultList();
  ShowReplayTab();
}

void CMainWnd::OnDownload(TNotifyUI&) {
  ReportStatisticsEvent(6000018);
  ShowDownloadTab();
}

void CMainWnd::OnAppCenter(TNotifyUI&) {
  // Until the organisation tree is ready the click does nothing; my list and the poll list wait
  // for the same flag.
  if (OrgTreeCache::GetInstance()->ready) ShowAppCenterTab(true);
}

void CMainWnd::OnDefaultList(TNotifyUI&) { ShowDefaultList(); }

void CMainWnd::OnMyList(TNotifyUI&) {
  if (OrgTreeCache::GetInstance()->ready) ShowMyList();
}

void CMainWnd::OnPollList(TNotifyUI&) {
  if (!OrgTreeCache::GetInstance()->ready) return;
  ShowLiveTab(false);
  ShowPollList();
}

// --- side panels and splitter

void CMainWnd::SwapPanels(const wchar_t* hidden, const wchar_t* shown) {
  if (CControlUI* panel = Control(hidden)) panel->SetVisible(false);
  if (CControlUI* panel = Control(shown)) panel->SetVisible(true);
}

void CMainWnd::OnHideLeft(TNotifyUI&) {
  SwapPanels(L"MonitorPage", L"LeftSide");
  // ShowLeftPanel reads this flag on each tab change and when full screen ends; without it the
  // full panel would come back.
  leftCollapsed_ = true;
}

void CMainWnd::OnShowLeft(TNotifyUI&) {
  SwapPanels(L"LeftSide", L"MonitorPage");
  leftCollapsed_ = false;
}

void CMainWnd::OnHideRight(TNotifyUI&) {
  SwapPanels(L"VideoCtrlPage", L"RightSide");
  // ShowFullScreenChrome reads this to choose between the strip and the full panel when full
  // screen ends.
  controlPanelCollapsed_ = true;
}

void CMainWnd::OnShowRight(TNotifyUI&) {
  SwapPanels(L"RightSide", L"VideoCtrlPage");
  controlPanelCollapsed_ = false;
}

void CMainWnd::OnReplayHideRight(TNotifyUI&) {
  SwapPanels(L"HLayoutReplayAppPage", L"VLayoutReplayRightSide");
  replayPanelCollapsed_ = true;
}

void CMainWnd::OnReplayShowRight(TNotifyUI&) {
  if (CControlUI* panel = Control(L"HLayoutReplayAppPage")) {
    panel->SetVisible(true);
    panel->Invalidate();
  }
  if (CControlUI* strip = Control(L"VLayoutReplayRightSide")) strip->SetVisible(false);
  replayPanelCollapsed_ = false;
  HubletLogin* login = GetLoginPtr();
  if (login && login->HasRight(70)) {
    // The time passed is one day ago: the clock's milliseconds are cut to seconds and 86400 is
    // taken off. Without a login or the right, the panel still opens and no query is made.
    CashRangeQuery{1, static_cast<int32_t>(vexbase::Clock().WallTimeMs() / 1000 - 86400), 0}.Send(nullptr);
  }
}

void CMainWnd::OnSplitter(TNotifyUI&) {
  CControlUI* panel = Control(L"MonitorPage");
  if (!panel || !splitter_) return;
  // The hide and show buttons keep their size and height with their right
  // edge on the panel's new right edge.
  for (CControlUI* button : {btnHideLeft_, btnShowLeft_}) {
    // Float positions count from the parent's corner, so the panel's width is the right measure
    // only for a button that lies directly in this panel.
    if (!button || !button->IsFloat() || button->GetParent() != panel) continue;
    RECT pos = button->GetFloatPos();
    const int width = pos.right - pos.left;
    // With a panel 260 wide and a button 12 wide, right becomes 260 and left 248; top and bottom
    // are not touched.
    pos.right = panel->GetFixedWidth();
    pos.left = pos.right - width;
    button->SetFloatPos(pos);
  }
}

// --- full screen

void CMainWnd::OnFull(TNotifyUI&) { SetFullScreen(true, false); }

void CMainWnd::OnReplayFull(TNotifyUI&) { SetFullScreen(true, true); }

void CMainWnd::ShowFullScreenChrome(bool on, bool replay) {
  const auto show = [this](const wchar_t* name, bool visible) {
    if (CControlUI* control = Control(name)) control->SetVisible(visible);
  };
  show(L"MainTitle", !on);
  ShowLeftPanel(!on);
  if (replay) {
    show(L"VideoNoReplay", true);
    // In full screen both are hidden; outside it the collapse flag lets exactly one of the two
    // show.
    show(L"HLayoutReplayAppPage", !on && !replayPanelCollapsed_);
    show(L"VLayoutReplayRightSide", !on && replayPanelCollapsed_);
  } else {
    show(L"RightSide", !on && controlPanelCollapsed_);
    show(L"VideoCtrlPage", !on && !controlPanelCollapsed_);
    show(L"VideoBottom", !on);
  }
}

void CMainWnd::PlaceOverMonitor(bool on, bool replay) {
  std::vector<MonitorEntry>& monitors = MonitorList();
  if (!on) {
    StopTimer(kTipTimer);
    if (tip_) tip_->ShowWindow(false, false);
    for (MonitorEntry& entry : monitors) {
      // Only an entry this window took when it went full screen counts. If there is none, the
      // saved rectangle is not applied and the window stays where it is.
      if (entry.state != 2 || entry.window != GetHWND()) continue;
      const RECT& saved = SavedWindowRect();
      SetWindowPos(GetHWND(), HWND_NOTOPMOST, saved.left, saved.top, saved.right - saved.left,
                   saved.bottom - saved.top, SWP_NOACTIVATE);
      if (replay && replayPage_) replayPage_->SetFullScreenMark(false);
      if (!replay && videoPage_) videoPage_->SetFullScreenMark(false);
      entry.state = 0;
      entry.window = nullptr;
    }
    return;
  }
  // Taken before the window moves: it is the place to return to, and its middle also picks the
  // monitor in the launcher's case below.
  GetWindowRect(GetHWND(), &SavedWindowRect());
  POINT point{};
  HubletLogin* login = GetLoginPtr();
  // The launcher's client goes full screen on the monitor the launcher moved
  // it to, wherever the pointer is (the user clicks in the launcher); also
  // when it was signed in again by hand after a logout.
  if ((login && login->GetKefuMode() > 3) || !vexbase::LauncherMonitor().empty()) {
    const RECT& rect = SavedWindowRect();
    point = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  } else {
    GetCursorPos(&point);
  }
  // A point outside all monitors gives null here, no entry matches, and the window is neither
  // moved nor made topmost.
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONULL);
  for (MonitorEntry& entry : monitors) {
    if (!monitor || entry.monitor != monitor) continue;
    entry.state = 2;
    entry.window = GetHWND();
    if (replay && replayPage_) replayPage_->SetFullScreenMark(true);
    if (!replay && videoPage_) videoPage_->SetFullScreenMark(true);
    // SetWindowPos sends WM_SIZE before it returns, so the page has to carry its full-screen mark
    // by then.
    SetWindowPos(GetHWND(), HWND_TOPMOST, entry.rect.left, entry.rect.top, entry.rect.right - entry.rect.left,
                 entry.rect.bottom - entry.rect.top, 0);
    SetForegroundWindow(GetHWND());
    break;
  }
  // Comes after the move, because ShowTip places the tip by the window's current rectangle.
  ShowTip(LangText("STRING_ESC_EXIT_SCREEN_MDP"), 0);
}

void CMainWnd::SetFullScreen(bool on, bool replay) {
  fullScreen_ = on;
  // The surrounding panels change before the window takes its new size, so the resize lays out
  // only what stays visible.
  ShowFullScreenChrome(on, replay);
  PlaceOverMonitor(on, replay);
  // Full screen gets an empty caption rectangle, since the title bar is hidden; afterwards the top
  // 75 units are the caption again.
  pm_.SetCaptionRect(on ? RECT{} : RECT{0, 0, 0, kMainCaptionHeight});
  auto* option = dynamic_cast<DirectUICore::COptionUI*>(Control(replay ? L"BtnReplayFull" : L"BtnFull"));
  // Full screen can also end by Escape, without a click on this button, so its state is set here
  // to match.
  if (option) option->Selected(on, false);
}

void CMainWnd::ShowTip(const std::wstring& text, int position) {
  if (text.empty() || !tip_) return;
  // The tip takes its text's size first, so that it is placed by that size.
  tip_->SetTipText(text);
  RECT window{};
  RECT tip{};
  GetWindowRect(GetHWND(), &window);
  GetWindowRect(tip_->GetHWND(), &tip);
  const int tipWidth = tip.right - tip.left;
  const int tipHeight = tip.bottom - tip.top;
  // Centred across the window: one that starts at 0 and is 1920 wide puts a tip 300 wide at x =
  // 810.
  const int x = window.left + (window.right - window.left - tipWidth) / 2;
  // Position 0 puts the tip's top edge half a tip height below the middle, other values two tip
  // heights below the window's top. For a window from 0 to 1080 and a tip 40 high, that is y = 560
  // or y = 80.
  const int y = position == 0 ? window.top + (window.bottom - window.top) / 2 + tipHeight / 2
                              : window.top + 2 * tipHeight;
  // The size is left alone because SetTipText has already set it, and the tip is not activated by
  // the move, so Escape still reaches the main window.
  SetWindowPos(tip_->GetHWND(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  tip_->ShowWindow(true, false);
  StartTimer(kTipTimer, kMainTipMs);
}

// The texts the layouts name follow the language by themselves; the device
// tree's rows are made by code, so they are bound again in the new one, and
// so are the live cells' closed tips;
// the web page shown is opened again in the new language, and the online
// check's rows and the download views' counted names are shown again.
void CMainWnd::OnLanguageChange() {
  DirectUICore::CAppWindow::OnLanguageChange();
  // The tree is tested as well as the page, since the page can exist without one.
  if (monitorPage_ && monitorPage_->tree()) monitorPage_->tree()->Refresh(false);
  if (appCenterPage_) appCenterPage_->ShowInNewLanguage();
  if (videoPage_) videoPage_->ShowInNewLanguage();
  if (downloadPage_) downloadPage_->ShowInNewLanguage();
  ReopenEventHostPage();
}

void CMainWnd::OnFinalMessage(HWND hwnd) {
  // The handle is cleared only if it is this window's own, so a context that already names another
  // window is left as it is.
  if (AppContext* context = GetAppContext(); context && context->hMainWnd == hwnd) context->hMainWnd = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}
