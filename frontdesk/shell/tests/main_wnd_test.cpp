// The main window on the fake business layer: its size from the monitor,
// the account's name, the pages, tabs and lists, full screen over the
// monitor list, the timers on the manual clock, the badges and the page
// requests of other windows.
#include <apigate/inspection_records.h>
#include <apigate/sdk_records.h>
#include <apigate/store_records.h>
#include <vexor/base/clock.h>
#include <vexor/directui/button.h>
#include <vexor/directui/combo.h>
#include <vexor/directui/container.h>
#include <vexor/directui/label.h>
#include <vexor/directui/paint_manager.h>
#include <vexor/gfx/draw_context.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstdlib>
#include <cstring>

#include "recognition/faces/face_shop_dlg.h"
#include "devconfig/device_config_dlg.h"
#include "video/cells/video_wnd_ui.h"
#include "video/snapshots/event_host_launch.h"
#include "appcenter/store_detail_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "alarms/msg_center_dlg.h"
#include "recognition/faces/black_list_detail_dlg.h"
#include "base/app_context.h"
#include "shell/login_dlg.h"
#include "shell/main_wnd/main_wnd.h"
#include "shell/session.h"
#include "base/start_commands.h"
#include "base/wm_ui_ids.h"
#include "devices/group_device_tree.h"
#include "devices/poll_list.h"
#include "inspection/online_check/online_check_dlg.h"
#include "tests/main_wnd_fixture.h"
#include "ui/lang_text.h"
#include "ui/system_capability.h"
#include "video/video_play_controller.h"

namespace {

using FrontdeskMainWndTest = MainWndFixture;

// The expected outer sizes stand in the table rather than being worked out. On the 800x600 monitor
// a window of 1024x675 is expected, so the window keeps a width larger than the screen instead of
// being cut to fit.
TEST_F(FrontdeskMainWndTest, TheWindowIsSizedFromItsMonitor) {
  const struct {
    const char* monitor;
    int width, height;
  } cases[] = {{"1280x1024+0+0", 1024, 850}, {"1920x1080+0+0", 1440, 900}, {"800x600+0+0", 1024, 675}};
  for (const auto& c : cases) {
    // The monitor has to be in place before Open, since the rectangle is read straight afterwards
    // with no step between that could resize the window.
    UseMonitors(c.monitor);
    Open();
    const RECT rect = MainRect();
    EXPECT_EQ(rect.right - rect.left, c.width) << c.monitor;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.monitor;
    // Each pass needs a window of its own. Pump handles what the destruction left in the queue, so
    // the next Open does not meet messages of the old window.
    DestroyWindow(Main());
    ui().Pump();
  }
}

TEST_F(FrontdeskMainWndTest, TheMenuButtonShowsTheFullNameElseTheAccountAndThePagesAreHosted) {
  std::strcpy(hub().login().userInfo.achUserName, "dana");
  std::strcpy(hub().login().userInfo.achRealName, "Dana Demo");
  Open();
  EXPECT_EQ(ui().Text(L"BtnMenu"), L"Dana Demo");
  EXPECT_FALSE(ui().Enabled(L"BtnMsg")) << "a pushed message enables it";
  EXPECT_NE(ui().Find(L"AppMgrContainer"), nullptr) << "the app centre's layout";
  EXPECT_FALSE(ui().Enabled(L"BtnAppTool")) << "without rights the app centre starts on the tool set";
  EXPECT_NE(ui().Find(L"VideoWnd24"), nullptr) << "the live page's grid";
  // The dynamic_cast covers two failures in one check: a control that is not found gives null, and
  // so does one of that name built as a plain control instead of the custom class.
  EXPECT_NE(dynamic_cast<GroupDeviceTree*>(ui().Find(L"GroupDeviceList")), nullptr) << "the device list page's tree";
  EXPECT_NE(dynamic_cast<CPollList*>(ui().Find(L"PollList")), nullptr) << "the tour page's list";
  EXPECT_NE(dynamic_cast<CPollList*>(ui().Find(L"MyPollList")), nullptr) << "the my-list page's list";
  EXPECT_NE(ui().Find(L"ReplayWnd25"), nullptr) << "the playback page's grid";
  EXPECT_NE(dynamic_cast<CVideoWndUI*>(ui().Find(L"VideoWnd1")), nullptr) << "the live page's cells";
  EXPECT_TRUE(CMainWnd::Current()->TimerRuns(CMainWnd::kWidgetStatusTimer));
  DestroyWindow(Main());
  ui().Pump();
  // Ending the string at its first character empties the full name while achUserName still holds
  // "dana". The window is opened again because the caption is checked as Open leaves it.
  hub().login().userInfo.achRealName[0] = '\0';
  Open();
  EXPECT_EQ(ui().Text(L"BtnMenu"), L"dana");
}

TEST_F(FrontdeskMainWndTest, TabsSetTheCurrentTabAndListsTheListModeWithTheSelectedButtonDisabled) {
  Open();
  EXPECT_EQ(GetAppContext()->nCurTab, 1);
  EXPECT_EQ(GetAppContext()->nLeftListMode, 1001);
  EXPECT_FALSE(ui().Enabled(L"BtnRealVideo"));
  // BtnRealVideo comes last because it starts selected, and therefore disabled. Ending on it also
  // brings the live page back for the list checks further down.
  const struct {
    const wchar_t* button;
    int tab;
    const wchar_t* shown;
  } tabs[] = {{L"BtnRecordReplay", 2, L"VideoReplayPage"}, {L"BtnDownload", 3, L"DownLoadPage"},
              {L"BtnAppCenter", 4, L"AppCenterPage"}, {L"BtnRealVideo", 1, L"VideoPage"}};
  for (const auto& t : tabs) {
    ASSERT_TRUE(ui().Click(t.button));
    EXPECT_EQ(GetAppContext()->nCurTab, t.tab);
    EXPECT_FALSE(ui().Enabled(t.button)) << "a disabled tab button marks the selected tab";
    EXPECT_TRUE(ui().Visible(t.shown));
  }
  // The app centre was selected one step before the live tab, so its button must have been enabled
  // again when the selection moved on.
  EXPECT_TRUE(ui().Enabled(L"BtnAppCenter"));
  EXPECT_FALSE(ui().Enabled(L"BtnAppTool")) << "the refresh runs the selected application again";

  // The same order as for the tabs: the list that is selected at the start, 1001, comes last, so
  // every click is a real change of mode.
  const struct {
    const wchar_t* button;
    int mode;
    const wchar_t* page;
  } lists[] = {{L"BtnMyList", 1002, L"DevMyPage"}, {L"BtnPollList", 1003, L"PollPage"},
               {L"BtnDefaultList", 1001, L"DevDefaultPage"}};
  for (const auto& l : lists) {
    ASSERT_TRUE(ui().Click(l.button));
    EXPECT_EQ(GetAppContext()->nLeftListMode, l.mode);
    EXPECT_TRUE(ui().Visible(l.page));
    EXPECT_FALSE(ui().Enabled(l.button));
  }
  ASSERT_TRUE(ui().Click(L"BtnPollList"));
  EXPECT_TRUE(ui().Visible(L"PollTipContainer")) << "the tour list without groups shows its tip";
  EXPECT_FALSE(ui().Visible(L"ScreenContainer")) << "the tour list hides the split chooser";
}

TEST_F(FrontdeskMainWndTest, TheTourListSetsTheLiveTabAndListsWaitForTheOrganisationTree) {
  Open();
  OrgTreeCache::GetInstance()->ready = false;
  // The clicks themselves must succeed, so the buttons are there and can be pressed. It is the
  // handling that leaves the tab and the list mode alone while ready is false.
  for (const wchar_t* button : {L"BtnMyList", L"BtnPollList", L"BtnAppCenter"}) ASSERT_TRUE(ui().Click(button));
  EXPECT_EQ(GetAppContext()->nCurTab, 1) << "nothing before the tree has loaded";
  EXPECT_EQ(GetAppContext()->nLeftListMode, 1001);
  OrgTreeCache::GetInstance()->ready = true;
  // Going to the downloads first takes the tab to 3, so the value 1 expected below can only come
  // from the page message.
  ASSERT_TRUE(ui().Click(L"BtnDownload"));
  // The 2 is not a tab number: this request leads to tab 1 with list mode 1003, so it changes two
  // values of the context at once.
  Send(WM_UI_SHOW_PAGE, 2);
  EXPECT_EQ(GetAppContext()->nCurTab, 1);
  EXPECT_EQ(GetAppContext()->nLeftListMode, 1003);
  EXPECT_TRUE(ui().Visible(L"PollPage"));
}

// The device lists stand beside the live and playback pages only; the
// downloads and the app centre take the panel's room, and the panel comes
// back as it was (collapsed or not).
TEST_F(FrontdeskMainWndTest, TheLeftPanelShowsOnTheLiveAndPlaybackTabsOnly) {
  Open();
  // The rows alternate between hidden and shown, so each click has to change the panel. A handler
  // that only hid it, or only showed it, would fail at the next row.
  const struct {
    const wchar_t* tab;
    bool panel;
  } tabs[] = {{L"BtnDownload", false}, {L"BtnRecordReplay", true}, {L"BtnAppCenter", false}, {L"BtnRealVideo", true}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(vexbase::WideToUtf8(t.tab));
    ASSERT_TRUE(ui().Click(t.tab));
    EXPECT_EQ(ui().Visible(L"MonitorPage"), t.panel);
    EXPECT_EQ(ui().Visible(L"SplitterLeft"), t.panel);
    // LeftSide is what stands in for the panel once it is collapsed. Nobody has collapsed it yet,
    // so it stays hidden on all four tabs, also where the panel itself is hidden.
    EXPECT_FALSE(ui().Visible(L"LeftSide"));
  }
  // The loop ended on the live tab, where the panel is open, so this collapses it. The trip to the
  // downloads and back must then return the collapsed form and not the open one.
  ASSERT_TRUE(ui().Click(L"BtnHideLeft"));
  ASSERT_TRUE(ui().Click(L"BtnDownload"));
  EXPECT_FALSE(ui().Visible(L"LeftSide"));
  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  EXPECT_TRUE(ui().Visible(L"LeftSide")) << "collapsed, as the user left it";
  EXPECT_FALSE(ui().Visible(L"MonitorPage"));
}

TEST_F(FrontdeskMainWndTest, TimersRunOnTheManualClock) {
  CMainWnd& window = Open();
  ui().Watch(window.GetPaintManager());
  // 5305 asks for the event host once (no page has shown web content, so
  // none starts); 5318 keeps checking the network.
  ui().Advance(4000);
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kNetworkTimer));
  EXPECT_FALSE(window.TimerRuns(CMainWnd::kStatusTimer));
  EXPECT_FALSE(GetEventHostStatus().running);

  // Leaving the playback tab: 5346 fires after 20 s, once; coming back in
  // time cancels it.
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  ASSERT_TRUE(ui().Click(L"BtnRealVideo"));
  ui().Advance(19000);
  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  // The return to playback came 19 s after leaving it. These 5 s bring the total to 24 s, past the
  // 20 s limit, so a timer that had not been cancelled would have posted by now.
  ui().Advance(5000);
  EXPECT_EQ(Posted(WM_UI_MSGBOX_REPLAY), 0);
  ASSERT_TRUE(ui().Click(L"BtnDownload"));
  ui().Advance(20000);
  EXPECT_EQ(Posted(WM_UI_MSGBOX_REPLAY), 1);
  // Another 40 s is room for two more periods of 20 s, so a timer that repeated would show here as
  // a count of 3.
  ui().Advance(40000);
  EXPECT_EQ(Posted(WM_UI_MSGBOX_REPLAY), 1);

  // 5345 asks for the widget status every two hours.
  const int before = hub().CallCount("HubletMain.GetControlUserStatus2");
  // 7,200,000 ms are two hours. The clock has already moved 88 s since Open, where this timer
  // starts, so the advance ends at 7,288 s: past the first firing at 7,200 s and far from the
  // second at 14,400 s. Exactly one more call is therefore due.
  ui().Advance(7200000);
  EXPECT_EQ(hub().CallCount("HubletMain.GetControlUserStatus2"), before + 1);

  // Tip 5304 hides after five seconds.
  window.ShowTip(L"hello", 1);
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kTipTimer));
  ui().Advance(5000);
  EXPECT_FALSE(window.TimerRuns(CMainWnd::kTipTimer));
}

TEST_F(FrontdeskMainWndTest, ALostNetworkShowsOneModalBoxAndRetriesAfterTwentySeconds) {
  CMainWnd& window = Open();
  // The plus sign turns the lambda, which captures nothing, into a plain function pointer. The
  // probe is replaced after Open, so the window starts as usual and meets the lost network at a
  // later check.
  CLoginDlg::SetNetworkProbe(+[] { return false; });
  std::wstring text;
  // The answer is set before the clock moves because the box opens inside Advance and holds it
  // until it closes. The text is copied while the box is open, as its label is gone afterwards,
  // and Close lets the clock go on.
  ui().AnswerModal([&](DirectUICore::CWindowWnd& box) {
    text = ui().Text(L"note");
    EXPECT_FALSE(CMainWnd::Current()->TimerRuns(CMainWnd::kNetworkTimer)) << "stopped while the box is open";
    box.Close(1);
  });
  ui().Advance(4000);
  EXPECT_EQ(ui().ModalCount(), 1);
  EXPECT_EQ(text, LangText("STRING_NET_INVAIL_TIP_MDP"));
  // The network is back before the retry is due, so the retry has to resume the checks without
  // opening a second box.
  CLoginDlg::SetNetworkProbe(+[] { return true; });
  ui().Advance(19000);
  EXPECT_EQ(ui().ModalCount(), 1);
  // Together with the 19 s before, this makes the full 20 s. By then the network timer runs again
  // and the modal count is still 1.
  ui().Advance(1000);
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kNetworkTimer));
  EXPECT_EQ(ui().ModalCount(), 1);
}

TEST_F(FrontdeskMainWndTest, FullScreenCoversTheMonitorUnderTheCursorAndEscapeGivesTheRectangleBack) {
  // The monitors lie side by side: the first covers x from 0 to 1920, and the second begins at
  // 1920 and is 1280 wide, so it ends at 3200. Its height is 1024, not 1080, which lets the sizes
  // tell the two apart.
  UseMonitors("1920x1080+0+0,1280x1024+1920+0");
  CMainWnd& window = Open();
  const RECT before = MainRect();
  // The button's click leaves the cursor over the window, on the first monitor.
  ASSERT_TRUE(ui().Click(L"BtnFull"));
  EXPECT_TRUE(window.IsFullScreen());
  RECT full = MainRect();
  EXPECT_EQ(full.right - full.left, 1920);
  EXPECT_EQ(full.bottom - full.top, 1080);
  // An entry of the monitor list reads 2 while the full screen window covers that monitor and 0
  // once it has left. Both ways out of full screen have to keep this in step.
  EXPECT_EQ(MonitorList()[0].state, 2);
  // The injected key only takes effect when Pump runs the queue, so nothing may be checked between
  // the two calls.
  vexwin32::headless::InjectKey(Main(), VK_ESCAPE, true);
  ui().Pump();
  EXPECT_EQ(MonitorList()[0].state, 0);

  // x = 2500 lies between 1920 and 3200 and y = 400 is below 1024, so the cursor is on the second
  // monitor although the window itself is still on the first.
  SetCursorPos(2500, 400);
  // The second argument says which page's button is meant: false marks BtnFull of the live page,
  // while true marks BtnReplayFull.
  window.SetFullScreen(true, false);
  ui().Pump();
  full = MainRect();
  EXPECT_EQ(full.left, 1920);
  EXPECT_EQ(full.top, 0);
  EXPECT_EQ(full.right, 3200);
  EXPECT_EQ(full.bottom, 1024);
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_FALSE(ui().Visible(L"MainTitle"));
  EXPECT_FALSE(ui().Visible(L"VideoBottom"));
  EXPECT_TRUE(ui().Selected(L"BtnFull"));
  EXPECT_EQ(MonitorList()[1].state, 2);
  // The entry also holds the window that covers the monitor. It has to be set back to null on
  // leaving, or the list would go on naming a window that is no longer there.
  EXPECT_EQ(MonitorList()[1].window, Main());
  EXPECT_EQ(MonitorList()[0].state, 0);
  EXPECT_EQ(VideoPlayController::GetInstance()->fullScreen, 1);

  vexwin32::headless::InjectKey(Main(), VK_ESCAPE, true);
  ui().Pump();
  EXPECT_FALSE(window.IsFullScreen());
  // This is compared with the rectangle taken before the first full screen, so two rounds, on two
  // different monitors, must not have shifted the window.
  const RECT after = MainRect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_TRUE(ui().Visible(L"MainTitle"));
  EXPECT_FALSE(ui().Selected(L"BtnFull"));
  EXPECT_EQ(MonitorList()[1].state, 0);
  EXPECT_EQ(MonitorList()[1].window, nullptr);
  EXPECT_EQ(VideoPlayController::GetInstance()->fullScreen, 0);
}

TEST_F(FrontdeskMainWndTest, FullScreenOutsideEveryMonitorKeepsThePlaceButStillChangesTheChrome) {
  CMainWnd& window = Open();
  const RECT before = MainRect();
  // The point lies outside the monitor, so no rectangle can be found for the window to fill. The
  // request is still carried out for the title and the button.
  SetCursorPos(5000, 5000);
  window.SetFullScreen(true, true);
  ui().Pump();
  const RECT after = MainRect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
  EXPECT_FALSE(ui().Visible(L"MainTitle"));
  EXPECT_TRUE(ui().Selected(L"BtnReplayFull"));
  EXPECT_TRUE(window.TimerRuns(CMainWnd::kTipTimer)) << "the Esc tip shows";
  // The window covers no monitor, so none is marked as taken. The list follows where the window
  // really is, not the mode that was asked for.
  EXPECT_EQ(MonitorList()[0].state, 0);
}

TEST_F(FrontdeskMainWndTest, TheLauncherSwitchesFullScreenWithMessage10000AndEscapeWaitsOnOtherTabs) {
  CMainWnd& window = Open();
  // The cursor chooses the monitor for this message too, so it is put on the first one before the
  // launcher's request.
  SetCursorPos(100, 100);
  Send(CMainWnd::kScreenShowMode, 1);
  EXPECT_TRUE(window.IsFullScreen());
  EXPECT_EQ(MonitorList()[0].state, 2);
  Send(CMainWnd::kScreenShowMode, 0);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(MonitorList()[0].state, 0);
  Send(CMainWnd::kScreenShowMode, 1);
  // The tab number is written straight into the context, so no click and no page change can
  // disturb the full screen. The Escape handling must read this value when the key arrives.
  GetAppContext()->nCurTab = 3;
  vexwin32::headless::InjectKey(Main(), VK_ESCAPE, true);
  ui().Pump();
  EXPECT_TRUE(window.IsFullScreen()) << "Escape on the download tab leaves it on";
  GetAppContext()->nCurTab = 1;
  // Full screen is still on after the ignored Escape, so this double click on a cell is what ends
  // it, now that the live tab is current again.
  Send(WM_UI_CELL_DBLCLICK);
  EXPECT_FALSE(window.IsFullScreen());
}

TEST_F(FrontdeskMainWndTest, TheUnreadBadgeCountsTheRightsAndCutsAtNinetyNine) {
  Open();
  hub().Script("HubletLogin.HasRight", 1);
  const struct {
    int audit, events;
    bool small, wide;
    // The two counts are added before the limit applies: 60 + 39 = 99 still fits the small badge
    // as a number, while 60 + 40 = 100 moves to the wide badge as "99+". At no time do both show,
    // and at zero neither does.
    const wchar_t* text;
  } cases[] = {{0, 0, false, false, L""}, {60, 39, true, false, L"99"}, {60, 40, false, true, L"99+"}, {3, 4, true, false, L"7"}};
  for (const auto& c : cases) {
    GetAppContext()->nAuditUnreadCount = c.audit;
    GetAppContext()->nEventUnreadCount = c.events;
    Send(WM_UI_UNREAD_COUNT);
    EXPECT_EQ(ui().Visible(L"BtnAppUnRead"), c.small) << c.audit + c.events;
    EXPECT_EQ(ui().Visible(L"BtnAppUnReadEx"), c.wide) << c.audit + c.events;
    if (c.small) {
      EXPECT_EQ(ui().Text(L"BtnAppUnRead"), c.text);
    }
    if (c.wide) {
      EXPECT_EQ(ui().Text(L"BtnAppUnReadEx"), c.text);
    }
  }
  // The counts are still 3 and 4 from the last row, so a badge would show 7. Only the missing
  // right can hide it here.
  hub().Script("HubletLogin.HasRight", 0);
  Send(WM_UI_UNREAD_COUNT);
  EXPECT_FALSE(ui().Visible(L"BtnAppUnRead")) << "without the rights nothing counts";
  GetAppContext()->nAuditUnreadCount = 42;
  Send(WM_UI_UNREAD_COUNT);
  EXPECT_EQ(ui().Text(L"BtnAuditUnRead"), L"42") << "the app centre's badges follow the counts";
}

TEST_F(FrontdeskMainWndTest, PushedMessagesEnableTheMessageButtonAndShowItsPoint) {
  Open();
  Send(WM_UI_PUSH_MESSAGE, 1);
  EXPECT_TRUE(ui().Enabled(L"BtnMsg"));
  EXPECT_TRUE(ui().Visible(L"BtnMsgPoint"));
  // A 0 takes away just the point. The button stays usable, as the click that follows needs it.
  Send(WM_UI_PUSH_MESSAGE, 0);
  EXPECT_FALSE(ui().Visible(L"BtnMsgPoint"));
  ASSERT_TRUE(ui().Click(L"BtnMsg"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_MSG_RIGHT_TIP_VEP")) << "without right 2";
  hub().Script("HubletLogin.HasRight", 1);
  CDeviceConfigDlg::Show(Main());
  const HWND settings = CDeviceConfigDlg::Instance()->GetHWND();
  // The settings are made visible on purpose: without that, the check that they were hidden would
  // hold even if nothing had hidden them.
  ShowWindow(settings, SW_SHOW);
  ASSERT_TRUE(ui().Click(L"BtnMsg"));
  EXPECT_FALSE(::IsWindowVisible(settings)) << "the message centre hides the device settings";
  CMsgCenterDlg* centre = CMsgCenterDlg::GetInstance();
  ASSERT_NE(centre, nullptr) << "the message centre opens";
  EXPECT_TRUE(::IsWindowVisible(centre->GetHWND()));
  // Opening the message centre has just hidden the settings, so they are shown again to give the
  // minimising something to hide.
  ShowWindow(settings, SW_SHOW);
  ASSERT_TRUE(ui().Click(L"BtnMin"));
  EXPECT_FALSE(::IsWindowVisible(centre->GetHWND())) << "minimising hides it";
  EXPECT_FALSE(::IsWindowVisible(settings)) << "and the device settings";
  // Both dialogs are held as single instances apart from the main window, so they are released
  // here and do not carry over into the next test.
  CMsgCenterDlg::DestroyInstance();
  CDeviceConfigDlg::ReleaseInstance();
}

TEST_F(FrontdeskMainWndTest, ABlacklistMessageOpensItsArrivalDetail) {
  Open();
  SdkMsgInfo message{};
  message.local_id = 91;
  message.category = MSG_CATEGORY_BLACK_LIST;
  std::strcpy(message.message_id, "bl-91");
  std::strcpy(message.time, "2023-11-14 21:00:00");
  // The window message carries only the number, so the record has to be in the message cache
  // first. The lookup goes by local_id: 90 finds nothing and 91 finds this one.
  hub().main().msgCache.push_back(message);
  Send(WM_UI_FACE_OPEN, 90);
  EXPECT_EQ(CBlackListDetailDlg::Open(), nullptr) << "no such message";
  Send(WM_UI_FACE_OPEN, 91);
  CBlackListDetailDlg* detail = CBlackListDetailDlg::Open();
  ASSERT_NE(detail, nullptr);
  // The arrival is built from the cached message and takes message_id, the text "bl-91", as its id
  // and not the number 91 used for the lookup.
  EXPECT_STREQ(detail->Arrival().id, "bl-91");
  ::SendMessageW(detail->GetHWND(), WM_CLOSE, 0, 0);
}

TEST_F(FrontdeskMainWndTest, PageRequestsOpenTheAppCentreAndAreFreedWhateverTheirPage) {
  Open();
  for (int page : {4, 2}) {
    // Ownership goes with the message: the test does not release the request, so the receiver has
    // to. It is allocated with malloc, so it must be released with free and not with delete.
    auto* request = static_cast<KefuPageRequest*>(std::malloc(sizeof(KefuPageRequest)));
    *request = KefuPageRequest{page, 403, 4034, 0};
    Send(WM_UI_DEVICE_CONFIG_CLOSED, reinterpret_cast<WPARAM>(request));
  }
  // This is checked after both requests. The one for page 2 came last, so it must have left the
  // selection and the tab of the first untouched.
  EXPECT_FALSE(ui().Enabled(L"BtnCashProtect")) << "the request for page 4 selects the cashier loss prevention";
  EXPECT_EQ(GetAppContext()->nCurTab, 4);

  Send(WM_UI_SHOW_DOWNLOAD_TAB, 2);
  EXPECT_EQ(GetAppContext()->nCurTab, 3);
  EXPECT_FALSE(ui().Enabled(L"BtnDownLoadFin")) << "the download page shows its finished view";
  Send(WM_UI_OPEN_APP, 13);
  EXPECT_FALSE(ui().Enabled(L"BtnOnLineCheck")) << "the task list is the online check's";
  Send(WM_UI_OPEN_HUMAN_ALARM, 7);
  EXPECT_EQ(GetAppContext()->nCurTab, 2);
  // The second number is the list mode to go to, and the message's first parameter is the kind of
  // result. Kind 1 is followed, so 1002 ends up in nLeftListMode.
  int32_t navigation[2] = {0, 1002};
  Send(WM_UI_BUSINESS_ACCOUNT, 1, reinterpret_cast<LPARAM>(navigation));
  EXPECT_EQ(GetAppContext()->nLeftListMode, 1002);
  // 3 is the number of the download tab, and the current tab was last seen as 2, so following this
  // request by mistake could show in nCurTab.
  navigation[1] = 3;
  Send(WM_UI_BUSINESS_ACCOUNT, 9, reinterpret_cast<LPARAM>(navigation));
  EXPECT_NE(GetAppContext()->nCurTab, 3) << "other result kinds do nothing";
}

TEST_F(FrontdeskMainWndTest, AFaceDetailOpensTheFaceDialogAndAFailureItsBox) {
  Open();
  // The same record goes with both messages. Only the first parameter differs: 2 is treated as a
  // failure and 0 as success.
  SdkFaceUserParam face{2001, "FU1", 3};
  Send(WM_UI_FACE_USER_DETAIL, 2, reinterpret_cast<LPARAM>(&face));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_FACE_GUIDE_DETAIL_FAIL"));
  // The failure must not show the dialog. An instance that exists but stays hidden is accepted, so
  // the check does not depend on when the dialog is created.
  EXPECT_TRUE(CFaceShopDlg::GetInstance() == nullptr || !IsWindowVisible(CFaceShopDlg::GetInstance()->GetHWND()));
  Send(WM_UI_FACE_USER_DETAIL, 0, reinterpret_cast<LPARAM>(&face));
  ASSERT_NE(CFaceShopDlg::GetInstance(), nullptr);
  EXPECT_TRUE(IsWindowVisible(CFaceShopDlg::GetInstance()->GetHWND()));
  CFaceShopDlg::Destroy();
}

TEST_F(FrontdeskMainWndTest, SidePanelsCollapseAndFullScreenGivesThemBackAsTheyWere) {
  CMainWnd& window = Open();
  ASSERT_TRUE(ui().Click(L"BtnHideLeft"));
  EXPECT_FALSE(ui().Visible(L"MonitorPage"));
  EXPECT_TRUE(ui().Visible(L"LeftSide"));
  // The two sides start differently, the left one open and the right one collapsed. After the next
  // click they are the other way round, which gives full screen a mixed state to bring back.
  EXPECT_TRUE(ui().Visible(L"RightSide")) << "the control panel starts collapsed";
  ASSERT_TRUE(ui().Click(L"BtnShowRight"));
  EXPECT_TRUE(ui().Visible(L"VideoCtrlPage"));
  EXPECT_FALSE(ui().Visible(L"RightSide"));
  window.SetFullScreen(true, false);
  EXPECT_FALSE(ui().Visible(L"LeftSide"));
  EXPECT_FALSE(ui().Visible(L"VideoCtrlPage"));
  // Leaving full screen must restore what was there and not simply open everything: the left stays
  // collapsed, with only its strip visible, and the right stays open.
  window.SetFullScreen(false, false);
  EXPECT_TRUE(ui().Visible(L"LeftSide"));
  EXPECT_FALSE(ui().Visible(L"MonitorPage"));
  EXPECT_TRUE(ui().Visible(L"VideoCtrlPage"));
  ASSERT_TRUE(ui().Click(L"BtnShowLeft"));
  EXPECT_TRUE(ui().Visible(L"MonitorPage"));

  ASSERT_TRUE(ui().Click(L"BtnRecordReplay"));
  ASSERT_TRUE(ui().Click(L"BtnReplayHideRight"));
  EXPECT_FALSE(ui().Visible(L"HLayoutReplayAppPage"));
  // The right is granted before the panel is shown again, because showing it is what asks for the
  // cash data.
  hub().Script("HubletLogin.HasRight", 1);
  ASSERT_TRUE(ui().Click(L"BtnReplayShowRight"));
  EXPECT_TRUE(ui().Visible(L"HLayoutReplayAppPage"));
  // The clock gives milliseconds, hence the division by 1000, and 86400 s are one day. The start
  // is worked out after the click and still matches the call to the second, because the manual
  // clock stands still between them.
  const int64_t dayAgo = vexbase::Clock().WallTimeMs() / 1000 - 86400;
  EXPECT_TRUE(hub().Called("HubletMain.StatisticsCashOverlay 1 " + std::to_string(dayAgo) + " 0 "))
      << "the last 24 hours of all stores' cash data";
}

TEST_F(FrontdeskMainWndTest, AnOpenedInspectionShowsItsVideoPageUnlessItsKindStaysOffThePages) {
  const struct {
    int32_t kind, videoType;
    int tab;  // 0: the tab stays as it was
    const wchar_t* button;
  } cases[] = {{0, 0, 1, L"BtnVideoStartCheck"},
               {3, 1, 2, L"BtnReplayStartCheck"},
               {1, 1, 0, nullptr},
               {6, 0, 0, nullptr}};
  for (const auto& c : cases) {
    Open();
    // Starting from the downloads, tab 3, makes either result visible: an inspection with a page
    // moves to tab 1 or 2, and one without leaves the 3 in place.
    ASSERT_TRUE(ui().Click(L"BtnDownload"));
    SdkStoreExamDetail detail;
    detail.nKind = c.kind;
    detail.nVideoType = c.videoType;
    // The detail is put in the cache under 41 before the message is sent, since the message
    // carries nothing but a pointer to that number.
    hub().qzsdk().examDetails[41] = detail;
    int32_t examId = 41;
    Send(WM_UI_EXAM_OPEN, reinterpret_cast<WPARAM>(&examId));
    EXPECT_EQ(GetAppContext()->nCurTab, c.tab == 0 ? 3 : c.tab) << c.kind << " " << c.videoType;
    for (const wchar_t* button : {L"BtnVideoStartCheck", L"BtnReplayStartCheck"}) {
      // The null check has to come first: two rows name no button, and comparing a wstring with a
      // null pointer is undefined.
      const bool shown = c.button && std::wstring(button) == c.button;
      EXPECT_EQ(ui().Tag(button), shown ? 1u : 0u) << c.kind << " " << c.videoType;
    }
    DestroyWindow(Main());
    ui().Pump();
  }
  Open();
  int32_t unknown = 42;
  Send(WM_UI_EXAM_OPEN, reinterpret_cast<WPARAM>(&unknown));
  EXPECT_EQ(ui().Tag(L"BtnVideoStartCheck"), 0u) << "no cached detail: no page";
}

// The app centre's inspection rows in the main window: the audit box's
// audit and resubmit buttons and a draft's continue button, clicked.
TEST_F(FrontdeskMainWndTest, InspectionRowButtonsAskForDetailsByTheirCaption) {
  hub().Script("HubletLogin.HasRight", 1);
  hub().login().userInfo.dwUserId = 77;
  auto record = [](int id, int status, const char* users) {
    SdkStoreExamInfo exam{};
    exam.nExamineId = id;
    exam.nAuditStatus = status;
    std::strcpy(exam.achStoreName, "North One");
    std::strcpy(exam.achMissionUser, users);
    return exam;
  };
  // The reviewers form a list separated by commas, and the user is 77. "5,77" contains that
  // number, while "770" only begins with the same digits, so the ids must be compared whole and
  // not searched for as text.
  hub().qzsdk().examRecords[0] = {record(31, 0, ""), record(32, 2, "5,77"), record(33, 2, "770")};
  hub().qzsdk().examRecords[2] = {record(34, 3, "")};
  Open();
  ASSERT_TRUE(ui().Click(L"BtnAppCenter"));
  const struct {
    const wchar_t* tab;
    const wchar_t* list;
    int row;
    const wchar_t* button;
    std::wstring caption;
    // Each pair is the inspection's id and its status, as in 31 with 0 or 34 with 3. The list is
    // empty for the row whose user may not review it: a refusal must not send a query.
    std::vector<std::pair<int, int>> queries;
    std::wstring note;
  } cases[] = {
      {L"BtnExamAudit", L"CkExamAuditList", 0, L"BtnItemAudit", LangText("STRING_OC_ROW_AUDIT"), {{31, 0}}, L""},
      {L"BtnExamAudit", L"CkExamAuditList", 1, L"BtnItemContinue", LangText("STRING_EXAM_RESUBMIT"), {{32, 2}}, L""},
      {L"BtnExamAudit", L"CkExamAuditList", 2, L"BtnItemContinue", LangText("STRING_EXAM_RESUBMIT"), {},
       LangText("STRING_EXAM_NOT_REVIEWER")},
      {L"BtnExamDraft", L"CkExamDraftList", 0, L"BtnItemContinue", LangText("STRING_CONTINUE_EVAL_CTM"), {{34, 3}},
       L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.caption) + " " + std::to_string(c.row));
    ASSERT_TRUE(ui().Click(c.tab));
    Send(WM_UI_EXAM_DETAILS, 0, 1989);
    auto* list = dynamic_cast<DirectUICore::CListUI*>(ui().Find(c.list));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetCount(), c.row);
    // Rows of a list repeat the same control names, so the search starts at the row. A search by
    // name alone could return the button of another row.
    DirectUICore::CControlUI* button = list->GetManager()->FindSubControlByName(list->GetItemAt(c.row), c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), c.caption);
    // Opening the page may have sent queries of its own. Clearing them here leaves only what this
    // click asks for.
    hub().qzsdk().examQueries.clear();
    ASSERT_TRUE(ClickControl(button));
    ui().Pump();
    EXPECT_EQ(hub().qzsdk().examQueries, c.queries);
    if (!c.note.empty()) {
      EXPECT_EQ(ui().Text(L"note"), c.note);
    }
  }
}

// (The report icon of a store row is clicked in the demonstration world's
// end-to-end test.)
TEST_F(FrontdeskMainWndTest, AStoresDetailsAnswerShowsItsCodeAndItsPlaceInTheTree) {
  Open();
  SdkStoreDetailInfo detail{};
  detail.nStoreId = 12;
  std::strcpy(detail.achStoreCode, "S-12");
  SdkResult result{};
  std::vector<std::wstring> shown;
  // The dialog is modal, so its labels are read from inside the answer, and closing it lets the
  // Send that opened it return.
  auto recordDetail = [&](DirectUICore::CWindowWnd& window) {
    auto* dialog = dynamic_cast<CStoreDetailDlg*>(&window);
    ASSERT_NE(dialog, nullptr);
    // The code and the place are joined by a blank, so a store without a place leaves "S-12 " with
    // the blank at its end.
    shown.push_back(dialog->FindControl(L"lbStoreCode")->GetText() + L" " + dialog->FindControl(L"lbGroupName")->GetText());
    window.Close(2);
  };
  ui().AnswerModal(recordDetail);
  Send(WM_UI_STORE_REPORT_STATE, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(&detail));
  // The 12 is the link to the detail's nStoreId. Nothing else changes between the two messages, so
  // the name in the second dialog comes from the tree.
  OrgNodeRecord store{1, 12, 1, "North Gate"};
  OrgTreeCache::GetInstance()->AddNode(store);
  ui().AnswerModal(recordDetail);
  Send(WM_UI_STORE_REPORT_STATE, reinterpret_cast<WPARAM>(&result), reinterpret_cast<LPARAM>(&detail));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"S-12 ", L"S-12 North Gate"})) << "a store the tree lacks has no path";
  // The tree cache is shared by the whole process, so the node added here is taken out before
  // another test looks at it.
  OrgTreeCache::GetInstance()->Clear();
}

TEST_F(FrontdeskMainWndTest, TheTemplateListReachesTheOnlineCheckDialogAsACopy) {
  Open();
  SdkExamPageInfo answer;
  answer.nTag = 0;
  SdkExamNameItem first{};
  first.nId = 5;
  std::strcpy(first.achTitle, "Opening");
  SdkExamNameItem second{};
  second.nId = 6;
  std::strcpy(second.achTitle, "Closing");
  answer.vecTemplates = {first, second};
  inspection::CDlgOnlineCheck& dialog = inspection::CDlgOnlineCheck::GetInstance();
  // The dialog's window must exist before the answer arrives, as its combo box is what the
  // templates are put into.
  ASSERT_NE(dialog.EnsureWindow(), nullptr);
  Send(WM_UI_CHECK_TEMPLATE_LIST, 0, reinterpret_cast<LPARAM>(&answer));
  // Emptying the sender's list before looking proves the copy: a dialog that had kept a pointer to
  // the answer would now have no templates to show.
  answer.vecTemplates.clear();
  auto* templates = dynamic_cast<DirectUICore::CComboUI*>(dialog.FindControl(L"CbTemplate2"));
  ASSERT_NE(templates, nullptr);
  ASSERT_EQ(templates->GetCount(), 2);
  EXPECT_EQ(std::wstring(templates->GetItemAt(0)->GetText()), L"Opening");
  // The tag of an item carries the template's id, so a choice in the box leads back to its record
  // without comparing titles.
  EXPECT_EQ(templates->GetItemAt(1)->GetTag(), 6u);
  ASSERT_FALSE(hub().qzsdk().templateDetailRequests.empty());
  EXPECT_EQ(hub().qzsdk().templateDetailRequests.back().first, 5) << "the first template is asked for";
}

TEST_F(FrontdeskMainWndTest, SizeChangesReportActivityAndTheEndOfAMoveSetsTheButtons) {
  Open();
  const struct {
    WPARAM kind;
    bool maxShown, restoreShown;
    // A report is true only for minimising. Maximising and restoring report false, and the kind 3
    // reports nothing and leaves the buttons as the restored row set them. Minimising leaves the
    // restore button showing, as maximising does.
    std::vector<bool> reports;
  } cases[] = {{SIZE_MAXIMIZED, false, true, {false}},
               {SIZE_MINIMIZED, false, true, {true}},
               {SIZE_RESTORED, true, false, {false}},
               {3, true, false, {}}};
  for (const auto& c : cases) {
    hub().qzsdk().activityReports.clear();
    Send(WM_SIZE, c.kind, 0);
    EXPECT_EQ(ui().Visible(L"BtnMax"), c.maxShown) << c.kind;
    EXPECT_EQ(ui().Visible(L"BtnRestore"), c.restoreShown) << c.kind;
    EXPECT_EQ(hub().qzsdk().activityReports, c.reports) << c.kind;
  }
  // Only the style bit is changed and the window is not resized, so the buttons can follow nothing
  // but the style that is read when the move ends.
  SetWindowLongW(Main(), GWL_STYLE, GetWindowLongW(Main(), GWL_STYLE) | WS_MAXIMIZE);
  Send(WM_EXITSIZEMOVE);
  EXPECT_FALSE(ui().Visible(L"BtnMax"));
  EXPECT_TRUE(ui().Visible(L"BtnRestore"));
  SetWindowLongW(Main(), GWL_STYLE, GetWindowLongW(Main(), GWL_STYLE) & ~WS_MAXIMIZE);
  Send(WM_EXITSIZEMOVE);
  EXPECT_TRUE(ui().Visible(L"BtnMax"));
  EXPECT_FALSE(ui().Visible(L"BtnRestore"));
}

TEST_F(FrontdeskMainWndTest, TheLeftHideButtonSitsInTheMiddleOfItsPanel) {
  for (const char* monitor : {"1920x1080+0+0", "800x600+0+0"}) {
    UseMonitors(monitor);
    Open();
    ui().Pump();
    DirectUICore::CControlUI* button = ui().Find(L"BtnHideLeft");
    ASSERT_NE(button, nullptr);
    const RECT panel = button->GetParent()->GetPos();
    const RECT rect = button->GetPos();
    // Halving whole pixels can lose one. When a panel has an odd height, a button of 48 pixels
    // cannot have the same space above and below, so a difference of 1 is allowed.
    EXPECT_NEAR((rect.top + rect.bottom) / 2, (panel.top + panel.bottom) / 2, 1) << monitor;
    EXPECT_EQ(rect.bottom - rect.top, 48) << "the button keeps its size";
    DestroyWindow(Main());
    ui().Pump();
  }
}

// Whether a label's whole text shows in its place: on one line within its
// width, or, when it breaks words, in lines within its height.
::testing::AssertionResult WholeTextShows(DirectUICore::CControlUI* control) {
  auto* label = dynamic_cast<DirectUICore::CLabelUI*>(control);
  // An empty text would fit any place, so it counts as a failure, as does a control that is not a
  // label or has no manager to supply its font.
  if (!label || !label->GetManager() || label->GetText().empty()) return ::testing::AssertionFailure() << "no text";
  const RECT pos = label->GetPos();
  const RECT padding = label->GetTextPadding();
  // The text has only the room inside the padding: a label 200 wide with 10 on either side leaves
  // 180.
  const int width = pos.right - pos.left - padding.left - padding.right;
  const int height = pos.bottom - pos.top - padding.top - padding.bottom;
  const bool breaks = (label->GetTextStyle() & vexgfx::DT_WORDBREAK) != 0;
  // A label that breaks words is measured at its real width, so the height grows with the lines.
  // Any other is measured in a width of 9999, which leaves the line uncut and returns the width it
  // would really need.
  const vexgfx::Rect needed = vexgfx::MeasureText(
      vexbase::WideToUtf8(label->GetText()), vexgfx::Rect{0, 0, breaks ? width : 9999, 9999},
      (breaks ? vexgfx::DT_WORDBREAK : vexgfx::DT_SINGLELINE) | vexgfx::DT_NOPREFIX,
      label->GetManager()->GetFont(label->GetFont()));
  if (needed.Width() <= width && needed.Height() <= height) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "needs " << needed.Width() << "x" << needed.Height() << " of " << width
                                       << "x" << height;
}

// The tip about an old password is modal on the main window's stack: its
// closing must not free it (it deleted itself and took the client down),
// its text and buttons show whole, Continue only closes it and the change
// button opens the settings on the password tab.
TEST_F(FrontdeskMainWndTest, TheOldPasswordTipClosesAndItsChangeButtonOpensThePasswordTab) {
  Open();
  hub().login().userInfo.dwIsChangePwd = 1;
  // The change button comes last because it leaves the settings open. In the other order the check
  // for the continue button would find that window from the pass before.
  const struct {
    const wchar_t* button;
    bool settingsOpen;
  } cases[] = {{L"BtnContinue", false}, {L"BtnModify", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(vexbase::WideToUtf8(c.button));
    // This starts as false outside the answer, so the check after the message also fails if the
    // tip never opened.
    bool oldPasswordText = false;
    ui().AnswerModal([&](DirectUICore::CWindowWnd&) {
      oldPasswordText = ui().Visible(L"vtPwdDelay") && !ui().Visible(L"vtPwdLevel");
      auto* delay = dynamic_cast<DirectUICore::CContainerUI*>(ui().Find(L"vtPwdDelay"));
      ASSERT_NE(delay, nullptr);
      EXPECT_TRUE(WholeTextShows(delay->GetItemAt(0))) << "the tip's text";
      for (const wchar_t* button : {L"BtnContinue", L"BtnModify"}) {
        EXPECT_TRUE(WholeTextShows(ui().Find(button))) << vexbase::WideToUtf8(button);
      }
      // The click ends the tip and with it the modal loop, so Send returns. All checks of its
      // labels therefore have to come before it.
      ui().Click(c.button);
    });
    AccountSettings settings{};
    Send(WM_UI_PASSWORD_LEVEL, 0, reinterpret_cast<LPARAM>(&settings));
    ui().Pump();
    EXPECT_TRUE(oldPasswordText);
    // No tip window may remain after either button. Keeping the object alive until its modal call
    // has returned must not mean that its window stays open.
    EXPECT_EQ(FindWindowW(L"CPasswordLevelTipDlg", nullptr), nullptr);
    EXPECT_EQ(FindWindowW(L"CCfgContainerDlg", nullptr) != nullptr, c.settingsOpen);
  }
  EXPECT_TRUE(ui().Visible(L"ModifyPwd"));
}

}  // namespace
