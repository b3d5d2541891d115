// The main window's timers and the UI messages that pages, dialogs and the
// relay window send it.
#include <apigate/account_records.h>
#include <corekit/log_file.h>
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <hublet/hublet.h>
#include <vexor/base/text.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>

#include "recognition/faces/face_shop_dlg.h"
#include "shell/main_wnd/singleton_dialogs.h"
#include "video/overlays/cash_info_cache.h"
#include "cash/overlay/picture_mark.h"
#include "base/stores/keliu_logic.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "shell/clear_account_dlg.h"
#include "shell/login_dlg.h"
#include "shell/main_wnd/main_wnd.h"
#include "base/notify_boxes.h"
#include "shell/settings/password_rules.h"
#include "shell/settings/settings_dlg.h"
#include "base/start_commands.h"
#include "base/upload_statistics.h"
#include "devices/monitor_page.h"
#include "devices/mylist_page.h"
#include "devices/poll_page.h"
#include "playback/downloads/download_page.h"
#include "ui/base_page.h"
#include "base/stores/poll_store.h"
#include "inspection/online_check/online_check_dlg.h"
#include "playback/page/video_replay_page.h"
#include "alarms/msg_center_dlg.h"
#include "recognition/faces/face_list_page.h"
#include "appcenter/app_center_page.h"
#include "appcenter/store_detail_dlg.h"
#include "appcenter/store_report_dlg.h"
#include "appcenter/update_popup_dlg.h"
#include "base/helpers/app_paths.h"
#include "ui/lang_text.h"
#include "base/helpers/text_convert.h"
#include "video/cells/play_window_probe.h"
#include "video/video_play_controller.h"
#include "video/snapshots/event_host_launch.h"
#include "ui/tip_dialogs.h"

using DirectUICore::TNotifyUI;

namespace {

// NetworkCheck looks again after 4 seconds while the network is up, and 20 seconds after the user
// has closed the failure box.
constexpr UINT kNetworkOkMs = 4000;
constexpr UINT kNetworkRetryMs = 20000;
constexpr int32_t kWidgetStatusId = 1000079;
constexpr int kRightSnapshotAudit = 90;
constexpr int kRightEvents = 30;
constexpr int kRightDeviceTree = 133;
constexpr int kMainWndLogChannel = 0;

// No login reads as mode 0. ApplyAccountSettings and OnStoreReportData treat 0 like mode 1, so
// their windows may still appear.
int MainKefuMode() {
  HubletLogin* login = GetLoginPtr();
  return login ? login->GetKefuMode() : 0;
}

// Without a login no right is held, so the unread badge counts nothing and the device tree is not
// reloaded.
bool MainHasRight(int right) {
  HubletLogin* login = GetLoginPtr();
  return login && login->HasRight(right);
}

// The watermark's text size for a size code of the account settings.
int WatermarkSizeFor(int32_t code) {
  // Code 3 has no case of its own and gets 50 like an unknown code, which fits between 35 for code
  // 2 and 60 for code 4.
  switch (code) {
    case 1:
      return 20;
    case 2:
      return 35;
    case 4:
      return 60;
    case 5:
      return 70;
    default:
      return 50;
  }
}

}  // namespace

// --- timers

void CMainWnd::OnTimer(TNotifyUI& msg) {
  // The toolkit's timers repeat until they are stopped. The one-shot cases therefore stop theirs
  // first, NetworkCheck stops and restarts its own, PictureWait stops the snapshot timers when the
  // wait ends, and the widget status query repeats.
  switch (static_cast<UINT>(msg.wParam)) {
    case kTipTimer:
      StopTimer(kTipTimer);
      if (tip_) tip_->ShowWindow(false, false);
      break;
    case kStatusTimer:
      StopTimer(kStatusTimer);
      LaunchEventHost(0, nullptr);
      break;
    case kNetworkTimer:
      NetworkCheck();
      break;
    case kWidgetStatusTimer:
      WidgetStatusQuery();
      break;
    case kReplayStopTimer:
      StopTimer(kReplayStopTimer);
      // Posted, so the message is handled from the message loop after this timer notification has
      // returned.
      PostMessageW(GetHWND(), WM_UI_MSGBOX_REPLAY, 0, 0);
      break;
    case kSnapshotTimer:
    case kReportSnapshotTimer:
      PictureWait(static_cast<UINT>(msg.wParam));
      break;
    default:
      break;
  }
}

// Takes the system timers set on the window itself, whereas OnTimer takes the toolkit's. The two
// cache timers are left running and repeat; the network and status timers are ended at their first
// expiry and passed to OnTimer.
void CMainWnd::OnNativeTimer(UINT id) {
  switch (id) {
    case kKeliuCacheTimer:
      CKeliuLogic::GetInstance()->RequestFlowMessages();
      break;
    case kCashCacheTimer:
      CashInfoCache::GetInstance()->Rebuild();
      break;
    case kNetworkTimer:
    case kStatusTimer: {
      // Started on the window by its creator: from here on the window's
      // own timer runs them.
      ::KillTimer(GetHWND(), id);
      // OnTimer reads nothing but wParam, so a notification without a sender is enough. A handler
      // there that needed the sender would fail on this way in.
      TNotifyUI expiry{};
      expiry.wParam = id;
      OnTimer(expiry);
      break;
    }
    default:
      break;
  }
}

void CMainWnd::NetworkCheck() {
  // Stopped for the length of the check, because the modal box below keeps messages flowing: a
  // timer still running would tick behind it and open a second box. The timer starts again after
  // the box is closed.
  StopTimer(kNetworkTimer);
  if (CLoginDlg::NetworkIsUp()) {
    StartTimer(kNetworkTimer, kNetworkOkMs);
    return;
  }
  ShowModalNotifyMsg(GetHWND(), LangText("STRING_TIP"), LangText("STRING_NET_INVAIL_TIP_MDP"), 0);
  StartTimer(kNetworkTimer, kNetworkRetryMs);
}

// Does not stop its timer, so the question is repeated at each tick.
void CMainWnd::WidgetStatusQuery() {
  SdkControlUserStatusInfo request{};
  request.nWidgetId = kWidgetStatusId;
  request.nEchoValue1 = 1;
  request.nEchoValue2 = 0;
  if (HubletMain* main = GetMainPtr()) main->GetControlUserStatus2(&request);
}

// --- tabs, pages and apps asked for by others

LRESULT CMainWnd::OnShowDownloadTab(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // The button handlers are reused with an empty notification, as if the tab had been clicked.
  // Handlers called this way must not rely on msg.sender.
  TNotifyUI click{};
  OnDownload(click);
  if (!downloadPage_) return 0;
  // The tab is shown first, then wParam picks one of its lists; a value other than 1 to 3 leaves
  // the list that is already there.
  if (wParam == 1) downloadPage_->OnBtnDownLoading();
  if (wParam == 2) downloadPage_->OnBtnDownLoadFin();
  if (wParam == 3) downloadPage_->OnBtnDustbin();
  return 0;
}

LRESULT CMainWnd::OnShowTipMessage(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // wParam carries the address of the text, so the sender has to keep it alive until the message
  // has been handled. Null shows nothing.
  if (const auto* text = reinterpret_cast<const wchar_t*>(wParam)) ShowNotifyMsg(text, GetHWND());
  return 0;
}

LRESULT CMainWnd::OnShowPage(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  TNotifyUI click{};
  // 2 is the one value with a meaning of its own; any other opens the live tab.
  if (wParam == 2) {
    OnPollList(click);
  } else {
    ShowLiveTab(false);
  }
  return 0;
}

LRESULT CMainWnd::OnOpenApp(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  TNotifyUI click{};
  OnAppCenter(click);
  if (!appCenterPage_) return 0;
  // The app centre is already on screen here. 12 and 13 take two steps, because the completed
  // inspections and the tasks are opened from within the online check; an unknown number leaves
  // the centre as it is.
  switch (wParam) {
    case 1:
      appCenterPage_->OnBtnEventCenter(click);
      break;
    case 2:
      appCenterPage_->OnBtnStoreKeep(click);
      break;
    case 11:
      appCenterPage_->OnBtnCashOverlay(click);
      break;
    case 12:
      appCenterPage_->OnBtnOnLineCheck(click);
      appCenterPage_->OnBtnExamComplete(click);
      break;
    case 13:
      appCenterPage_->OnBtnOnLineCheck(click);
      appCenterPage_->OnBtnExamTask(click);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CMainWnd::OnPtzResult(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* name = reinterpret_cast<const char*>(wParam);
  // The name is UTF-8 text and may be null, in which case the tip consists of the fixed text
  // alone.
  ShowTip(Utf8ToCString(name ? name : "") + LangText("STRING_CTL_PTZ_MDP"), 1);
  return 0;
}

// Leaves full screen but does not enter it; outside full screen the message has no effect here.
LRESULT CMainWnd::OnCellDoubleClick(WPARAM, LPARAM, bool& handled) {
  handled = true;
  if (fullScreen_) LeaveFullScreenOnCurrentTab();
  return 0;
}

LRESULT CMainWnd::OnScreenShowMode(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // Any value other than 1 leaves full screen. False for replay means that the live page is the
  // one concerned.
  SetFullScreen(wParam == 1, false);
  return 0;
}

// Despite its name, the handler brings the live tab to the front.
LRESULT CMainWnd::OnAppCenterShown(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ShowLiveTab(false);
  return 0;
}

LRESULT CMainWnd::OnOpenHumanAlarm(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  TNotifyUI click{};
  // The playback tab is brought up before its page is asked to play the message whose number is in
  // wParam.
  OnRecordReplay(click);
  if (replayPage_) replayPage_->PlayAlarmMessage(static_cast<int>(wParam));
  return 0;
}

// An alarm asked for by a tip's or the message centre's link opens through
// the human-alarm page, which takes answers only while it is on screen: the
// page is brought up first and the answer left to it.
LRESULT CMainWnd::OnHumanAlarmInfo(WPARAM, LPARAM, bool& handled) {
  handled = false;
  // With the alarm page already on screen the window does nothing and the message stays unhandled.
  if (!appCenterPage_ || !appCenterPage_->HumanAlarmOffScreen()) return 0;
  ShowAppCenterTab(false);
  TNotifyUI click{};
  appCenterPage_->OnBtnFaceAlarm(click);
  return 0;
}

// Marks the message as handled and does nothing else.
LRESULT CMainWnd::OnNothing(WPARAM, LPARAM, bool& handled) {
  handled = true;
  return 0;
}

// --- start-inspection buttons

void CMainWnd::SetStartCheckButton(bool replay, uint64_t tag, const wchar_t* image, const char* textKey) {
  // Tag 0 goes with the start caption and tag 1 with the one OnExamOpen sets for an opened
  // inspection, so image, caption and tag have to change together. Button and label are looked up
  // separately, and either may be absent.
  if (DirectUICore::CControlUI* button = Control(replay ? L"BtnReplayStartCheck" : L"BtnVideoStartCheck")) {
    button->SetTag(tag);
    button->SetAttribute(L"normalimage", image);
  }
  if (DirectUICore::CControlUI* label = Control(replay ? L"LblReplayStartCheck" : L"LblVideoStartCheck")) {
    label->SetText(LangKey(textKey));
  }
}

void CMainWnd::ResetStartCheckButtons() {
  // The finished message is not read for which page it concerns, so the buttons of both are set
  // back.
  for (bool replay : {false, true}) SetStartCheckButton(replay, 0, L"file='START_CHECK_BK.png'", "STRING_START_ELAV_MD");
}

LRESULT CMainWnd::OnCheckFinished(WPARAM, LPARAM, bool& handled) {
  handled = true;
  ResetStartCheckButtons();
  return 0;
}

LRESULT CMainWnd::OnExamOpen(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  const auto* sent = reinterpret_cast<const int32_t*>(wParam);
  if (!sent) return 0;
  // The id is copied at once, since switching tabs below runs a good deal of code before it is
  // used for the last time.
  const int32_t examId = *sent;
  SdkStoreExamDetail detail;
  HubletQzSdk* player = GetQzSdkPtr();
  // The record counts as filled only when the player answers 1; `known` guards every read of it
  // below.
  const bool known = player && player->GetExamDetail(&detail, examId) == 1;
  // Kinds 1 and 6 are not opened on a video page.
  if (known && detail.nKind != 1 && detail.nKind != 6) {
    // Video type 1 opens the playback tab and type 0 the live tab, and the start button of that
    // page changes with it. Another type leaves tab and buttons alone.
    const bool replay = detail.nVideoType == 1;
    if (replay) {
      TNotifyUI click{};
      OnRecordReplay(click);
    } else if (detail.nVideoType == 0) {
      ShowLiveTab(false);
    }
    if (replay || detail.nVideoType == 0) {
      SetStartCheckButton(replay, 1, L"file='SHOW_CHECK_BK.png'", "STRING_ELAV_UI_MD");
    }
  }
  // Runs in every case, also for an unknown inspection or one of the kinds left out above.
  if (appCenterPage_) appCenterPage_->ShowCheckDetails(examId);
  return 0;
}

// --- buttons of list rows

void CMainWnd::OnRowButton(TNotifyUI& msg) {
  // The rows are recognised by their button's name, so renaming a button in the layout cuts it off
  // from its handler. The three names differ, so at most one handler runs.
  if (!msg.sender) return;
  const std::wstring name = msg.sender->GetName();
  if (name == L"BtnItemAudit") OnItemAudit(msg);
  if (name == L"BtnItemContinue") OnItemContinue(msg);
  if (name == L"StoreReportIcon") OnStoreReportIcon(msg);
}

// Inspection rows: the sender's tag is the inspection id.

void CMainWnd::OnItemAudit(TNotifyUI& msg) {
  HubletQzSdk* player = GetQzSdkPtr();
  // The second argument tells the requests apart: 0 here for the audit, 3 to continue and 2 to
  // re-submit in OnItemContinue.
  if (msg.sender && player) player->SendQueryExamDetails(static_cast<int>(msg.sender->GetTag()), 0);
}

void CMainWnd::OnItemContinue(TNotifyUI& msg) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!msg.sender || !player) return;
  const int examId = static_cast<int>(msg.sender->GetTag());
  const std::wstring caption = msg.sender->GetText();
  // The same button serves two purposes, and its caption in the current language decides which.
  // The row must take its caption from these same text keys; any other caption does nothing.
  if (caption == LangText("STRING_CONTINUE_EVAL_CTM")) {
    player->SendQueryExamDetails(examId, 3);
  } else if (caption == LangText("STRING_EXAM_RESUBMIT")) {
    // The second tag is set when the user may re-submit the inspection.
    if (msg.sender->GetTagAt(1) != 0) {
      player->SendQueryExamDetails(examId, 2);
    } else {
      ShowNotifyMsg(LangText("STRING_EXAM_NOT_REVIEWER"), GetHWND());
    }
  }
}

LRESULT CMainWnd::OnCheckTemplateList(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* sent = reinterpret_cast<const SdkExamPageInfo*>(lParam);
  if (!sent) return 0;
  const SdkExamPageInfo templates = *sent;
  inspection::CDlgOnlineCheck::GetInstance().SetTemplateList(templates.vecTemplates);
  return 0;
}

// --- badges and the message button

LRESULT CMainWnd::OnPushMessage(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  if (DirectUICore::CControlUI* point = Control(L"BtnMsgPoint")) point->SetVisible(wParam != 0);
  // A push message makes the button usable again, also when wParam is 0 and the point is hidden.
  if (btnMsg_ && !btnMsg_->IsEnabled()) btnMsg_->SetEnabled(true);
  return 0;
}

LRESULT CMainWnd::OnUnreadCount(WPARAM, LPARAM, bool& handled) {
  handled = true;
  const AppContext* context = GetAppContext();
  int count = 0;
  // Each count is added only when the user holds its right. With 60 audits and 45 events a user
  // with both rights has 105 and sees 99+; with the events right alone the small badge shows 45.
  if (context && MainHasRight(kRightSnapshotAudit)) count += context->nAuditUnreadCount;
  if (context && MainHasRight(kRightEvents)) count += context->nEventUnreadCount;
  DirectUICore::CControlUI* badge = Control(L"BtnAppUnRead");
  DirectUICore::CControlUI* wide = Control(L"BtnAppUnReadEx");
  if (badge && wide) {
    // Both badges are set each time, so that a count passing from 99 to 100 swaps them and a count
    // of 0 hides both.
    badge->SetVisible(count >= 1 && count <= 99);
    wide->SetVisible(count >= 100);
    if (count >= 1 && count <= 99) badge->SetText(std::to_wstring(count));
    if (count >= 100) wide->SetText(L"99+");
  }
  if (appCenterPage_) appCenterPage_->UpdateUnreadCount();
  return 0;
}

// --- account settings and the idle monitor

LRESULT CMainWnd::OnPasswordLevel(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  if (const auto* record = reinterpret_cast<const AccountSettings*>(lParam)) ApplyAccountSettings(*record);
  return 0;
}

// Applies a settings record in a fixed order: stored copy, watermark, logos, password tip, idle
// monitor. The tip is modal, so what follows it waits until the user has closed it.
void CMainWnd::ApplyAccountSettings(const AccountSettings& settings) {
  // Stored first because StartIdleMonitor reads settings_ and not the parameter.
  settings_ = settings;
  if (downloadPage_) downloadPage_->SetWatermarked(settings.nIsWatermark != 0);
  HubletLogin* login = GetLoginPtr();
  // Read as text, the login parameters yield the account; further down the same pointer is read as
  // an SdkLoginParam for the password.
  const std::string account = login && login->GetLoginParam() ? login->GetLoginParam() : "";
  if (settings.nIsWatermark != 0) {
    const std::wstring picture = GetUserDataPath() + L"watermark.png";
    // The old picture goes first, so that a drawing that fails does not leave one with an earlier
    // account's name. With the watermark off the file is not touched.
    std::remove(vexbase::WideToUtf8(picture).c_str());
    // The text is the part of the account before the @: maria@shop gives maria. Without an @ find
    // answers npos and substr keeps the whole account.
    CPictureMark::DrawTradeInfo(static_cast<uint32_t>(settings.nTypefaceColor), picture,
                                Utf8ToCString(account.substr(0, account.find('@')).c_str()),
                                WatermarkSizeFor(settings.nTypefaceSize));
  }
  // Exactly one of the first two logos shows, depending on nIsKa; the third stays hidden whatever
  // the settings say.
  if (DirectUICore::CControlUI* logo = Control(L"LogoContainer")) logo->SetVisible(settings.nIsKa != 0);
  if (DirectUICore::CControlUI* logo = Control(L"UnionLogoContainer")) logo->SetVisible(settings.nIsKa == 0);
  if (DirectUICore::CControlUI* logo = Control(L"MarliskLogoContainer")) logo->SetVisible(false);

  int tipKind = 0;
  const SdkUserInfo* user = login ? login->GetUserInfo() : nullptr;
  // Stays 0 when there is no configuration, which then counts like a configured level of 0 in the
  // strength check.
  int configuredLevel = 0;
  if (HubletCfg* config = GetConfigPtr()) config->GetPasswordLevel(&configuredLevel);
  // A demanded password change takes precedence and gives tip 1. Tip 2 needs all of these: a
  // configured level of 0, a level of 2 from the service, and a password that fails
  // IsStrongPassword.
  if (user && user->dwIsChangePwd) {
    tipKind = 1;
  } else if (configuredLevel == 0 && settings.nPasswordLevel == 2 && login) {
    const auto* param = reinterpret_cast<const SdkLoginParam*>(login->GetLoginParam());
    const std::wstring password = param ? Utf8ToCString(vexbase::FieldText(param->achPwd).c_str()) : std::wstring();
    if (!IsStrongPassword(password)) tipKind = 2;
  }
  const int mode = MainKefuMode();
  if (tipKind != 0 && (mode == 0 || mode == 1)) {
    CPasswordLevelTipDlg tip;
    tip.viewMode = tipKind;
    if (tip.Create(GetHWND(), L"", WS_POPUP, 0)) {
      tip.CenterWindow();
      // 1 is the answer that leads on to the password page; the message centre and the device
      // configuration are hidden before it opens.
      if (tip.ShowModal() == 1) {
        CMsgCenterDlg::HideInstance();
        HideDeviceConfigDlg();
        ShowPasswordSetting();
      }
    }
  }
  // Comes after the modal tip, so the time spent on it does not count as idle.
  if (settings.nAutoCloseStatus == 1 && settings.nAutoCloseTime > 0) StartIdleMonitor();
}

void CMainWnd::StartIdleMonitor() {
  // Repeated here because OnMsgBoxClosed calls this without looking at the settings; with no
  // minutes set there is nothing to time.
  if (settings_.nAutoCloseTime <= 0) return;
  // Comes before the start, so the monitor's first look finds current answers.
  AnswerIdleMonitor();
  // The setting is in minutes and the monitor is given seconds: 15 becomes 900. Widening before
  // the multiplication keeps a large setting from overflowing 32 bits.
  idle_.Start(GetHWND(), static_cast<int64_t>(settings_.nAutoCloseTime) * 60);
}

// wParam selects the text and is repeated as the box's kind: 1 for the missing activity, 2 for the
// restored video. lParam is handed to the box unchanged.
LRESULT CMainWnd::OnIdleTip(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  if (wParam == 1) ShowMsgBox(LangText("STRING_NO_OPERATION_TIP"), 1, GetHWND(), static_cast<int>(lParam));
  if (wParam == 2) ShowMsgBox(LangText("STRING_RESTORE_VIDEO_TIP"), 2, GetHWND(), static_cast<int>(lParam));
  return 0;
}

void CMainWnd::AnswerIdleMonitor() {
  // The window and tour states are read here on the window's own thread, and the monitor's thread
  // sees only the two atomic flags. They are written one after the other, so a reader may catch a
  // new first flag with an old second one.
  idleVideoPlays_ = AnyPlayWindowPlaying();
  idleTourRuns_ = PollGroupStore::GetInstance()->tourType != 0;
}

LRESULT CMainWnd::OnIdleProbe(WPARAM, LPARAM, bool& handled) {
  handled = true;
  AnswerIdleMonitor();
  return 0;
}

LRESULT CMainWnd::OnMsgBoxClosed(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Starts the monitor again with the stored minutes, whichever box was closed and however it was
  // answered.
  StartIdleMonitor();
  return 0;
}

// --- navigation and page requests

// The sign-in asks for the business account once its rights are known; the
// answer comes whenever the service gives it, often after the user has
// clicked another page, which must not be taken away from them.
void CMainWnd::ShowSignInView() {
  if (pageChosen_) return;
  ShowLiveTab(true);
  ShowDefaultList();
}

// lParam points to at least two 32-bit numbers, the second being the target. Kinds 4 and 5 ignore
// the target, kinds 0 to 3 follow it, and any other kind is logged and dropped.
LRESULT CMainWnd::OnBusinessAccount(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* record = reinterpret_cast<const int32_t*>(lParam);
  if (!record) return 0;
  const int kind = static_cast<int>(wParam);
  LogFile::GetInstance()->WriteInfoLog("main_wnd", __LINE__, kMainWndLogChannel,
                                       "[OnBusinessAccount] kind=%d, target=%d, page chosen=%d", kind, record[1],
                                       pageChosen_ ? 1 : 0);
  if (kind == 4 || kind == 5) {
    VideoPlayController::GetInstance()->QueueRefreshIfIdle();
    ShowSignInView();
    return 0;
  }
  if (kind < 0 || kind > 3) return 0;
  // Target 0 goes through ShowSignInView and so respects a page already chosen; the other targets
  // are carried out regardless. Targets 1 to 4 are the tabs, 5 and 6 open separate windows, and
  // 1001 to 1003 are the lists of the left panel.
  switch (record[1]) {
    case 0:
      // In mode 2 the sign-in view is not opened, which leaves the window to the page
      // OnDeviceListReady may ask for.
      if (MainKefuMode() == 2) return 0;
      ShowSignInView();
      break;
    case 1:
      ShowLiveTab(true);
      break;
    case 2:
      ShowDefaultList();
      ShowReplayTab();
      break;
    case 3:
      ShowDownloadTab();
      break;
    case 4:
      ShowAppCenterTab(true);
      break;
    case 5:
      HideDeviceConfigDlg();
      if (CMsgCenterDlg* centre = CMsgCenterDlg::CreateInstance()) centre->Show();
      break;
    case 6:
      ShowSettingDlg();
      break;
    case 1001:
      ShowDefaultList();
      break;
    case 1002:
      ShowMyList();
      break;
    case 1003:
      ShowLiveTab(true);
      ShowPollList();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CMainWnd::OnDeviceListReady(WPARAM, LPARAM, bool& handled) {
  handled = false;
  // The page is asked for by a posted message, so the tree below is reloaded before it opens.
  // nKefuPage stays set until OnOpenAppPage takes it.
  AppContext* context = GetAppContext();
  // Once the stores are known, the page a URL-protocol start asked for opens.
  if (context && MainKefuMode() == 2 && context->nKefuPage != 0)
    PostMessageW(GetHWND(), WM_UI_OPEN_APP_PAGE, static_cast<WPARAM>(context->nKefuPage), 0);
  if (MainHasRight(kRightDeviceTree) && monitorPage_) monitorPage_->ReloadTree();
  if (HubletMain* main = GetMainPtr()) main->GetUpdatePopupInfo();
  return 0;
}

LRESULT CMainWnd::OnOpenAppPage(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  AppContext* context = GetAppContext();
  // Opens the page only while it is still the pending one. If the device list arrives twice and
  // two messages are posted, the second finds 0 and does nothing.
  if (!context || context->nKefuPage == 0 || static_cast<WPARAM>(context->nKefuPage) != wParam) return 0;
  // The request is copied before the pending page is cleared, since clearing first would lose the
  // number. Clearing makes the request count as used, even when its page is not 4 and nothing
  // opens.
  const KefuPageRequest request{context->nKefuPage, context->nKefuSubPage, context->nKefuItem, context->nKefuParam};
  context->nKefuPage = 0;
  if (request.page == 4) {
    ShowAppCenterTab(false);
    if (appCenterPage_) appCenterPage_->OnOpenApp(request);
  }
  return 0;
}

LRESULT CMainWnd::OnDeviceConfigClosed(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  auto* request = reinterpret_cast<KefuPageRequest*>(wParam);
  if (!request) return 0;
  if (request->page == 4) {
    ShowAppCenterTab(false);
    if (appCenterPage_) appCenterPage_->OnOpenApp(*request);
  }
  // This handler owns the record: the sender must allocate it with malloc and not touch it after
  // sending. It is freed for every page number, not just for 4.
  std::free(request);
  return 0;
}

LRESULT CMainWnd::OnStoreReportReset(WPARAM, LPARAM, bool& handled) {
  handled = true;
  // Without a device tree there is nothing to redraw, and the message still counts as handled.
  if (monitorPage_ && monitorPage_->HasDeviceTree()) monitorPage_->RefreshTree();
  return 0;
}

LRESULT CMainWnd::OnStoreReportTimeout(WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  const auto* storeId = reinterpret_cast<const int32_t*>(wParam);
  HubletMain* main = GetMainPtr();
  if (!storeId || !main) return 0;
  std::vector<SdkStoreReportInfo> reports;
  main->GetStoreReportDetail(&reports);
  // When the dialog can show the reports, the work is done. Otherwise they have expired: the
  // store's flag is cleared first, so that the tree refreshed after it shows the new state, and
  // the box tells the user.
  if (CStoreReportDlg::Show(reports, GetHWND())) return 0;
  if (monitorPage_) {
    main->SetStoreReportFlag(*storeId, 0);
    monitorPage_->RefreshTree();
  }
  ShowNotifyMsg(LangText("STRING_REPORT_TIMEOUT_TIP"), GetHWND());
  return 0;
}

// The store's details arrive behind the result (lParam).
LRESULT CMainWnd::OnStoreReportState(WPARAM, LPARAM lParam, bool& handled) {
  handled = true;
  const auto* sent = reinterpret_cast<const SdkStoreDetailInfo*>(lParam);
  if (!sent) return 0;
  // The details are copied and then joined with the store's record from the tree, found by its id,
  // since the dialog takes both.
  const SdkStoreDetailInfo detail = *sent;
  const CGroup* store = OrgTreeCache::GetInstance()->FindStore(detail.nStoreId);
  CStoreDetailDlg::Show(detail, store, GetHWND());
  return 0;
}

void CMainWnd::OnStoreReportIcon(TNotifyUI& msg) {
  HubletMain* main = GetMainPtr();
  // The icon's tag is the store id.
  if (msg.sender && main) main->RequestStoresDetail(static_cast<int>(msg.sender->GetTag()));
}

LRESULT CMainWnd::OnStoreReportData(WPARAM, LPARAM, bool& handled) {
  handled = false;
  const int mode = MainKefuMode();
  HubletMain* main = GetMainPtr();
  // Bulletins are shown in modes 0 and 1 only, and mode 0 includes having no login.
  if ((mode == 0 || mode == 1) && main) {
    // The announcement waits for the answer to the question whether to
    // reopen the last videos: as a second modal window it would cover it.
    const auto announce = [this, main] {
      // Fetched when the announcement runs, which may be well after this handler has returned, so
      // the list is that of the moment of showing. The captured window and service object must
      // still exist then.
      std::vector<SdkUpdatePopupInfo> bulletins;
      main->GetUpdatePopupList(&bulletins);
      UpdatePopupDlg::Show(bulletins, GetHWND());
    };
    // Without a live page there is no question to wait for, and the announcement runs at once.
    if (videoPage_) {
      videoPage_->AfterRestoreQuestion(announce);
    } else {
      announce();
    }
  }
  return 0;
}

LRESULT CMainWnd::OnFaceUserDetail(WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // wParam is the result: anything but 0 is a failure, and lParam is then not read. A success
  // without a record ends silently below.
  if (wParam != 0) {
    ShowNotifyMsg(LangText("STRING_FACE_GUIDE_DETAIL_FAIL"), GetHWND());
    return 0;
  }
  if (lParam == 0) return 0;
  // Hidden first, so that neither window is in the way of the dialog opened next.
  CMsgCenterDlg::HideInstance();
  HideDeviceConfigDlg();
  OpenFaceShopDlg(GetHWND(), *reinterpret_cast<const SdkFaceUserParam*>(lParam));
  return 0;
}

LRESULT CMainWnd::OnFaceOpen(WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  // wParam carries the message's key by value, so nothing of the sender's has to stay alive.
  OpenFaceArrivalFromMessage(GetHWND(), static_cast<int>(wParam));
  return 0;
}
