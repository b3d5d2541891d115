// The relay's play-window notifications on the fake business layer: the
// owner rule and the notifications' fan-out to the main window, dialogs,
// the organisation cache and the tour store.
#include <hublet/wm_hub_ids.h>
#include <vexor/base/text.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include "devconfig/device_config_dlg.h"
#include "base/stores/org_tree_cache.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "ui/lang_text.h"
#include "testkit/real_time_pump.h"
#include "video/cells/play_window_notices.h"
#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

#include <functional>

namespace {

// A window that reads what it is sent while it is being sent.
class ReadingTarget {
 public:
  using Reader = std::function<void(UINT, WPARAM, LPARAM)>;
  // The static is initialised by the first object, so the window class is registered once however
  // many targets the tests create.
  explicit ReadingTarget(Reader reader) : reader_(std::move(reader)) {
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpszClassName = L"FrontdeskReadingTarget";
      wc.lpfnWndProc = &ReadingTarget::Procedure;
      return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindowExW(0, L"FrontdeskReadingTarget", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Stored only after creation, so messages sent while the window is being created find no
    // object and go to the default handling. The window keeps this address, so the object must
    // stay where it is.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ReadingTarget() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ReadingTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Only messages from 5000 to 5300 reach the reader; ordinary window messages do not. The
    // reader runs inside the delivery, while data that a parameter points to can still be read.
    if (self && msg >= 5000 && msg <= 5300) self->reader_(msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  Reader reader_;
  HWND hwnd_ = nullptr;
};

class FrontdeskPlayWindowNoticeTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    context()->hMainWnd = main_.hwnd();
    // These lists are shared by the whole process and decide who owns a cell, so entries left by
    // another test would change the results.
    AlarmWndList::GetInstance()->windows.clear();
    ScanCodePlayWnds::GetInstance()->keys.clear();
    ReplayWndList::GetInstance()->windows.clear();
  }
  void TearDown() override {
    AlarmWndList::GetInstance()->windows.clear();
    ScanCodePlayWnds::GetInstance()->keys.clear();
    ReplayWndList::GetInstance()->windows.clear();
    FrontdeskUiTest::TearDown();
  }
  AppContext* context() { return GetAppContext(); }
  // The smallest record the relay can work with: the window's handle value as its key, a store and
  // a serial. The other fields stay zero.
  static PlayWndInfo RecordOf(HWND window, const char* serial = "sn-1") {
    PlayWndInfo record{};
    record.hWnd = VexHandleValue(window);
    record.nStoreId = 101;
    vexbase::CopyToField(serial, record.achDeviceSn, sizeof(record.achDeviceSn));
    return record;
  }
  // Posted messages arrive only when the queue is pumped, so this pumps before reading. The result
  // covers the time since the target's last Clear, not since the last call.
  static std::vector<UINT> Ids(const RecordingTarget& target) {
    vexwin32::headless::PumpUntilIdle();
    std::vector<UINT> ids;
    for (const auto& received : target.received()) ids.push_back(received.msg);
    return ids;
  }

  RecordingTarget main_;
  RecordingTarget cell_;
  RecordingTarget dialog_;
  RecordingTarget fore_;
};

TEST_F(FrontdeskPlayWindowNoticeTest, TheOwnerOfAPlayWindowFollowsTheRuleInOrder) {
  RecordingTarget alarmPage, tab, cashDlg, scanDlg, blackDlg, carDlg, humanDlg;
  // The same cell is used in each case; only the arranged context changes who owns it.
  HWND key = cell_.hwnd();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    HWND owner;
  } cases[] = {
      {"nobody's cell", [] {}, main_.hwnd()},
      {"an alarm cell", [&] { AlarmWndList::GetInstance()->windows = {key}; context()->hInterviewAlarmPage = alarmPage.hwnd(); },
       alarmPage.hwnd()},
      {"the third configuration tab", [&] { context()->hDeviceConfigTab[2] = key; }, key},
      {"the human-alarm detail's cell", [&] { context()->hHumanAlarmDetailFore = key; context()->hHumanAlarmDetailDlg = humanDlg.hwnd(); },
       humanDlg.hwnd()},
      {"the cash playback's cell", [&] { context()->hCashPlayFore = key; context()->hCashPlayDlg = cashDlg.hwnd(); }, cashDlg.hwnd()},
      {"a scan-code play window", [&] { ScanCodePlayWnds::GetInstance()->keys = {VexHandleValue(key)}; context()->hScanCodePlayDlg = scanDlg.hwnd(); },
       scanDlg.hwnd()},
      {"the blacklist detail's cell", [&] { context()->hBlackDetailFore = key; context()->hBlackDetailDlg = blackDlg.hwnd(); },
       blackDlg.hwnd()},
      {"the car detail's cell", [&] { context()->hCarDetailFore = key; context()->hCarDetailDlg = carDlg.hwnd(); }, carDlg.hwnd()},
      {"alarm before configuration tab",
       [&] {
         // Both rules match this cell, so the expected owner shows which is asked first.
         AlarmWndList::GetInstance()->windows = {key};
         context()->hInterviewAlarmPage = alarmPage.hwnd();
         context()->hDeviceConfigTab[0] = key;
       },
       alarmPage.hwnd()},
  };
  for (const Case& c : cases) {
    // Drops what the previous case arranged. The main window is lost with it and has to be set
    // again, as it is the owner when no rule matches.
    ResetAppContext();
    context()->hMainWnd = main_.hwnd();
    AlarmWndList::GetInstance()->windows.clear();
    ScanCodePlayWnds::GetInstance()->keys.clear();
    c.arrange();
    EXPECT_EQ(PlayWindowOwner(key), c.owner) << c.name;
  }
  ResetAppContext();
  AlarmWndList::GetInstance()->windows.clear();
  context()->hMainWnd = main_.hwnd();
  context()->hDeviceConfigTab[4] = key;
  // The mask has one bit for each tab. 0x0F sets bits 0 to 3, so the tab at index 4 is not
  // considered and the cell falls back to the main window.
  EXPECT_EQ(PlayWindowOwner(key, 0x0F), main_.hwnd()) << "a rule that leaves out the fifth tab";
}

TEST_F(FrontdeskPlayWindowNoticeTest, AStoppedMainCellTellsTheToolBarWithItsKeyAndTheFifthTabsDataFailureGoesToTheMainWindow) {
  const PlayWndInfo record = RecordOf(cell_.hwnd());
  hub().EmitRecords(WM_HUB_PLAY_STOPPED, &record, sizeof(record), nullptr, 0);
  EXPECT_EQ(Ids(main_), (std::vector<UINT>{WM_UI_PLAY_FAILED, WM_UI_TALK_STATE, WM_UI_PAUSE_STATE, WM_UI_CELL_SELECTED}));
  // Starts at 1 because the first message carries the record itself. The later ones are posted and
  // read after the call has returned, when a pointer to the record might no longer hold.
  for (size_t i = 1; i < main_.received().size(); ++i)
    EXPECT_EQ(main_.received()[i].wParam, static_cast<WPARAM>(record.hWnd)) << "posted with the window key, not the record";
  main_.Clear();
  context()->hDeviceConfigTab[4] = cell_.hwnd();
  // The cell is registered as the fifth tab, yet this notification goes to the main window, and
  // the tab itself must hear nothing.
  hub().EmitRecords(WM_HUB_NETWORK_DATA_FAILED, &record, sizeof(record), nullptr, 0);
  EXPECT_EQ(Ids(main_), (std::vector<UINT>{WM_UI_NETWORK_DATA_FAILED}));
  EXPECT_TRUE(cell_.received().empty());
}

TEST_F(FrontdeskPlayWindowNoticeTest, APlayStartForTheHumanAlarmDetailGoesToThatDialogOnly) {
  context()->hHumanAlarmDetailFore = fore_.hwnd();
  context()->hHumanAlarmDetailDlg = dialog_.hwnd();
  // The notification names only the window, so the fake player is given the play state that
  // belongs to it.
  hub().qzsdk().playStates[fore_.hwnd()] = RecordOf(fore_.hwnd());
  hub().Emit(WM_HUB_PLAY_STARTED, VexHandleValue(fore_.hwnd()), 7);
  EXPECT_EQ(Ids(dialog_), (std::vector<UINT>{WM_UI_PLAY_STARTED}));
  EXPECT_TRUE(Ids(main_).empty()) << "no tool-bar messages";
  // An ordinary cell for contrast: the same notification now reaches the main window together with
  // the tool-bar messages.
  hub().qzsdk().playStates[cell_.hwnd()] = RecordOf(cell_.hwnd());
  hub().Emit(WM_HUB_PLAY_STARTED, VexHandleValue(cell_.hwnd()), 7);
  EXPECT_EQ(Ids(main_), (std::vector<UINT>{WM_UI_PLAY_STARTED, WM_UI_STREAM_QUALITY, WM_UI_TALK_STATE, WM_UI_PAUSE_STATE,
                                           WM_UI_CELL_SELECTED}));
}

TEST_F(FrontdeskPlayWindowNoticeTest, AFailedPlaybackWithoutAKindTipSendsAZeroedRecordCarryingOnlyTheKey) {
  // Marks a playback source as set, which is what keeps the tip from showing.
  context()->nReplaySource = 1;
  PlayWndInfo seen{};
  bool got = false;
  // The parameter points to a record that need not outlive the send, so it is copied during
  // delivery. A target that kept only the parameter would be left with an address.
  ReadingTarget catcher([&](UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_UI_PLAY_FAILED || !wParam) return;
    seen = *reinterpret_cast<const PlayWndInfo*>(wParam);
    got = true;
  });
  context()->hMainWnd = catcher.hwnd();
  hub().Emit(WM_HUB_PLAY_FAILED, 0, static_cast<LPARAM>(VexHandleValue(cell_.hwnd())));
  EXPECT_TRUE(got);
  EXPECT_EQ(seen.hWnd, VexHandleValue(cell_.hwnd()));
  // An empty serial shows that the record was not filled from a play state; only the key was set.
  EXPECT_EQ(seen.achDeviceSn[0], '\0');
  EXPECT_EQ(ui().Text(L"note"), L"") << "no tip while a playback source is set";
}

// A player that could not open a playback cell's address names the cell:
// the cell is told its play failed even before the page set a source, so
// it stops waiting for pictures.
TEST_F(FrontdeskPlayWindowNoticeTest, AFailedOpenOfAPlaybackCellReachesTheMainWindowForThatCell) {
  // Listing the window here is what makes it a playback cell; the replay source is left unset on
  // purpose.
  ReplayWndList::GetInstance()->windows = {cell_.hwnd()};
  PlayWndInfo seen{};
  bool got = false;
  ReadingTarget catcher([&](UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_UI_PLAY_FAILED || !wParam) return;
    seen = *reinterpret_cast<const PlayWndInfo*>(wParam);
    got = true;
  });
  context()->hMainWnd = catcher.hwnd();
  hub().Emit(WM_HUB_PLAY_FAILED, static_cast<WPARAM>(-1), static_cast<LPARAM>(VexHandleValue(cell_.hwnd())));
  EXPECT_TRUE(got);
  EXPECT_EQ(seen.hWnd, VexHandleValue(cell_.hwnd()));
}

TEST_F(FrontdeskPlayWindowNoticeTest, AClipsEndNamedByItsWindowKeyReachesTheCashOrScanPlaybackDialog) {
  RecordingTarget cashDlg, scanDlg;
  // The two dialogs are found differently: the cash playback by its one foreground window, the
  // scan playback by a list of window keys.
  context()->hCashPlayFore = cell_.hwnd();
  context()->hCashPlayDlg = cashDlg.hwnd();
  context()->hScanCodePlayDlg = scanDlg.hwnd();
  ScanCodePlayWnds::GetInstance()->keys = {VexHandleValue(fore_.hwnd())};
  hub().Emit(WM_HUB_PLAYER_READY, VexHandleValue(cell_.hwnd()), 0);
  EXPECT_EQ(Ids(cashDlg), (std::vector<UINT>{WM_UI_OVERLAY_PICTURE}));
  hub().Emit(WM_HUB_PLAYER_READY, VexHandleValue(fore_.hwnd()), 0);
  EXPECT_EQ(Ids(scanDlg), (std::vector<UINT>{WM_UI_OVERLAY_PICTURE}));
  ASSERT_EQ(scanDlg.received().size(), 1u);
  EXPECT_EQ(scanDlg.received()[0].wParam, static_cast<WPARAM>(VexHandleValue(fore_.hwnd())));
  // This window is neither the cash cell nor in the scan list, and the key 0 below names no
  // window.
  hub().Emit(WM_HUB_PLAYER_READY, VexHandleValue(dialog_.hwnd()), 0);
  hub().Emit(WM_HUB_PLAYER_READY, 0, 0);
  // The targets were not cleared, so a count still at 1 means that neither of the last two
  // notifications added a message.
  EXPECT_EQ(Ids(cashDlg).size(), 1u) << "another window's clip, or none, tells nobody";
  EXPECT_EQ(Ids(scanDlg).size(), 1u);
  EXPECT_TRUE(Ids(main_).empty());
}

TEST_F(FrontdeskPlayWindowNoticeTest, ALiveCellTakenByAnotherUserIsSeekedAgainAndAZeroTalkStartSaysNothing) {
  // Shown first, so that the relay's hiding it can be observed.
  CDeviceConfigDlg::Show(nullptr);
  const HWND settings = CDeviceConfigDlg::Instance()->GetHWND();
  ShowWindow(settings, SW_SHOW);
  hub().Emit(WM_HUB_PLAYBACK_OCCUPIED, VexHandleValue(cell_.hwnd()), 0);
  EXPECT_FALSE(IsWindowVisible(settings)) << "the device settings hide";
  // The dialog is released before the remaining checks, as its visibility has been read and
  // nothing below needs it.
  CDeviceConfigDlg::ReleaseInstance();
  // The cell is not in the playback list, so it counts as live: it is asked to play again rather
  // than stopped.
  EXPECT_TRUE(hub().Called("HubletQzSdk.SeekAndPlayInWindow"));
  EXPECT_FALSE(hub().Called("HubletQzSdk.StopPlayerWindow"));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_PLAYBACK_BY_OTHER"));
  // Forgets what the occupied notification sent, so the check below sees only the talk result.
  main_.Clear();
  hub().Emit(WM_HUB_TALK_START_IND, 0, 0);
  EXPECT_TRUE(Ids(main_).empty());
  hub().Emit(WM_HUB_TALK_START_IND, 2, 0);
  EXPECT_EQ(Ids(main_), (std::vector<UINT>{WM_UI_TALK_START_RESULT}));
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_OPEN_INPUT_FAIL_MRP"));
}

TEST_F(FrontdeskPlayWindowNoticeTest, ARecordListReachesThePlaybackCellsWithAnOwnedCopyOfTheDevicesSerial) {
  SdkChannelInfo channel{};
  channel.nStoreId = 101;
  channel.nDeviceAutoId = 7;
  channel.nChannelId = 1;
  vexbase::CopyToField("7#0@1", channel.achSerial, sizeof(channel.achSerial));
  // The cache is shared by the process, so it is emptied before and after; the serial must resolve
  // to this test's channel alone.
  OrgTreeCache::GetInstance()->Clear();
  OrgNodeRecord store{};
  store.kind = 1;
  store.id = 101;
  store.parentId = OrgTreeCache::kRootId;
  OrgTreeCache::GetInstance()->AddNode(store);
  // FindStore relies on the node added just before; the device can only be attached once its store
  // is there.
  OrgTreeCache::GetInstance()->FindStore(101)->AddDevice(channel);
  std::vector<std::wstring> delivered;
  // The text is copied while the message is handled, and a null pointer is noted as (none).
  ReadingTarget replayCell([&](UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_UI_RECORD_LIST) delivered.push_back(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"(none)");
  });
  ReplayWndList::GetInstance()->windows = {replayCell.hwnd()};
  // The length includes the ending zero: five characters and one make 6, and the unknown serial
  // below has seven and one, 8.
  hub().EmitRecords(WM_HUB_GB28181_QUERY_RECORD_RSP, nullptr, 0, "7#0@1", 6);
  EXPECT_TRUE(delivered.empty()) << "posted, not sent";
  hub().EmitRecords(WM_HUB_GB28181_QUERY_RECORD_RSP, nullptr, 0, "unknown", 8);
  // The deliveries read the relay's own copies once the business layer's
  // texts are gone.
  vexwin32::headless::PumpUntilIdle();
  // A serial that is not in the tree still reaches the cell, but without a text, so the cell
  // learns that an answer came.
  EXPECT_EQ(delivered, (std::vector<std::wstring>{L"7#0@1", L"(none)"}));
  OrgTreeCache::GetInstance()->Clear();
}

TEST_F(FrontdeskPlayWindowNoticeTest, AFailedRecordQueryEndsTheControllersWaitAndReachesTheDownloadDialog) {
  RecordQueryBytes query{};
  VideoPlayController* controller = VideoPlayController::GetInstance();
  controller->QueueCommand({kVideoCmdRecordQuery, &query, 0});
  // The controller must have issued its query before an answer is emitted; otherwise there would
  // be no wait for the answer to end.
  ASSERT_TRUE(PumpUntilRealTime([&] { return hub().Called("HubletAVStream.QueryRecordList"); }));
  ASSERT_TRUE(controller->IsBusy());
  SdkResult success{};
  SdkResult failed{};
  // A non-zero code marks the answer as failed; the zeroed result above stands for success.
  failed.nCode = 5;
  hub().EmitRecords(WM_HUB_RECORD_QUERY_FIN, nullptr, 0, &failed, sizeof(failed));
  EXPECT_TRUE(controller->IsBusy()) << "no download dialog: the relay leaves the wait alone";
  // From here on the download dialog is registered, and a failed answer can end the controller's
  // wait.
  context()->hDownloadDlg = dialog_.hwnd();
  hub().EmitRecords(WM_HUB_RECORD_QUERY_FIN, nullptr, 0, &success, sizeof(success));
  EXPECT_TRUE(controller->IsBusy()) << "a successful answer goes on to the lists";
  hub().EmitRecords(WM_HUB_RECORD_QUERY_FIN, nullptr, 0, &failed, sizeof(failed));
  EXPECT_FALSE(controller->IsBusy());
  // One message for three answers: the first came before the dialog was registered, and the
  // successful one is not reported to it by this path.
  EXPECT_EQ(Ids(dialog_), (std::vector<UINT>{WM_UI_DOWNLOAD_RECORD_LIST}));
}

}  // namespace
