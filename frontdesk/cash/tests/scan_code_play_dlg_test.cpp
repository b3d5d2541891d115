// The scan-code playback dialog on the fake business layer with the manual
// clock: the page's hand-overs start the first scan's video 10 s early,
// the cell a new playback goes to, the next scan after a record ends (and
// the wrap to the first), the search history, and the entries of its
// event table.
#include <apigate/sdk_result.h>
#include <hublet/play_wnd_info.h>
#include <vexor/directui/button.h>
#include <vexor/directui/container.h>
#include <vexor/directui/menu.h>
#include <vexor/win32/headless.h>
#include <vexor/win32/windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cash/scan_code/scan_code_over_play_dlg.h"
#include "cash/scan_code/scan_code_overlay_page.h"
#include "cash/scan_code/scan_scale_ui.h"
#include "cash/scan_code/scan_tip_dlg.h"
#include "cash/scan_code/scan_wnd_ui.h"
#include "base/app_context.h"
#include "base/wm_ui_ids.h"
#include "testkit/fake_fixture.h"
#include "tests/cell_mouse.h"
#include "ui/lang_text.h"
#include "video/cells/video_wnd_lists.h"

namespace {

// The page's two hand-overs, reached as the page's goods and device
// answers reach them.
class HandOverScanPage : public CScanCodeOverlay_AppPage {
 public:
  using CScanCodeOverlay_AppPage::HandDevicesToPlayback;
  using CScanCodeOverlay_AppPage::HandGoodsToPlayback;
};

// In seconds, the unit of the records' create_time strings and of the play starts. The clock and
// the timers count in milliseconds.
constexpr int64_t kFirstScan = 1797415200;  // 2026-12-16 10:00:00 UTC

// The defaults fit store_ and the records Busy writes, which use store 7 as well. The time goes in
// as decimal text, so a record keeps whole seconds.
ScanCodeRecord ScanPlayRecord(int id, int64_t created, const char* store = "7") {
  ScanCodeRecord record;
  record.id = std::to_string(id);
  record.store_id = store;
  record.store_name = "North";
  record.commodity_id = "G-" + std::to_string(id);
  record.commodity_name = "Tyre";
  record.create_time = std::to_string(created);
  return record;
}

// The first field comes back as a start's deviceAutoId and the second as its channelId. The third
// is the text and tooltip of the device's button.
OptionItem ScanPlayDevice(int id, int channel) {
  return OptionItem{std::to_string(id), std::to_string(channel), "Camera " + std::to_string(id), "1"};
}

// Ids run up from 11 in button order, so the button at index i stands for device 11 + i, and index
// 5 is device 16. Each device has channel 1.
std::vector<OptionItem> ScanPlayDevices(int count) {
  std::vector<OptionItem> devices;
  for (int i = 0; i < count; ++i) devices.push_back(ScanPlayDevice(11 + i, 1));
  return devices;
}

// Sets up a store with three scans and drives the dialog through the page's hand-overs, mouse
// clicks and posted notices. What the dialog did is read back from the fake's log of starts and
// calls, so most tests clear that log or note a count just before the step they check.
class FrontdeskScanPlayDlgTest : public FrontdeskUiTest {
 protected:
  void SetUp() override {
    FrontdeskUiTest::SetUp();
    // The difference is cast to an unsigned type, so the fixture's clock must not already be past
    // kFirstScan: a negative value would wrap to a huge advance.
    clock().AdvanceMs(static_cast<uint64_t>(kFirstScan * 1000 - clock().WallTimeMs()));
    // The gaps of 30 and 65 seconds differ, so a start time tells which scan was chosen: 20
    // seconds after kFirstScan can only be record 2 and its 10 second lead.
    records_ = {ScanPlayRecord(1, kFirstScan), ScanPlayRecord(2, kFirstScan + 30), ScanPlayRecord(3, kFirstScan + 95)};
    store_.store_id = "7";
    store_.store_name = "North";
    store_.count = "3";
  }
  // The dialog outlives a close, so it has to be released here or the next test would get it with
  // its old state. It goes before the base fixture takes down what it runs on.
  void TearDown() override {
    ReleaseScanCodePlayDlg();
    FrontdeskUiTest::TearDown();
  }
  // Devices, then the goods: the page's usual order of answers.
  CScanCodeOverPlayDlg* HandOver(int deviceCount) {
    // The checks here are EXPECT because the ASSERT macros need a function that returns void, and
    // this one hands the dialog back.
    page_.HandDevicesToPlayback(ScanPlayDevices(deviceCount));
    page_.HandGoodsToPlayback(Goods(), store_, true);
    ui().Pump();
    CScanCodeOverPlayDlg* dialog = GetScanCodePlayDlg();
    EXPECT_NE(dialog->GetHWND(), nullptr);
    return dialog;
  }
  // Copies records_ at the time of the call, so a test that wants another list must replace
  // records_ before it calls HandOver.
  SdkScanCommodityListInfo Goods() const {
    SdkScanCommodityListInfo goods;
    goods.mode = 1;
    goods.items = records_;
    return goods;
  }
  // The cell's window plays back `device`'s channel 1 of store 7.
  PlayWndInfo& Busy(CScanCodeOverPlayDlg* dialog, int cell, int device = 11) {
    // The reference points into the fake's own table. A test can change the record later and the
    // dialog sees it on its next look, but clearing playStates ends the reference.
    PlayWndInfo& record = hub().qzsdk().playStates[dialog->Cell(cell)->GetHWND()];
    record.hWnd = VexHandleValue(dialog->Cell(cell)->GetHWND());
    record.emState = em_Playback;
    record.nStoreId = 7;
    record.nDeviceAutoId = device;
    record.nChannelIndex = 1;
    // Each cell gets the same serial whatever its device id, so a timeline that shows SCAN-SN must
    // have taken it from this record and not from the hand-over.
    std::strcpy(record.achDeviceSn, "SCAN-SN");
    return record;
  }
  // The user's click on a cell's picture (a cell that is not current
  // becomes current).
  void Select(CScanCodeOverPlayDlg* dialog, int cell) { celltest::ClickCell(dialog->Cell(cell)->GetHWND()); }
  // Refers to the live log, not a copy. Index it only after a check of its size, since a clear
  // empties it for later reads too.
  const std::vector<FakeQzSdk::ScanPlayStart>& Starts() { return hub().qzsdk().scanPlayStarts; }
  // Finds the cell by comparing window handles. Gives -1 when the start went to a window that is
  // none of the dialog's cells.
  int CellOfStart(CScanCodeOverPlayDlg* dialog, size_t start) {
    for (int i = 0; i < kScanPlayCellCount; ++i)
      if (Starts().at(start).window == dialog->Cell(i)->GetHWND()) return i;
    return -1;
  }
  // Gives null when the layout is missing, the index has no tile or the tile is not a button, so a
  // test can also use it to show that a button does not exist.
  DirectUICore::CButtonUI* DeviceButton(CScanCodeOverPlayDlg* dialog, int index) {
    auto* tiles = dynamic_cast<DirectUICore::CContainerUI*>(dialog->FindControl(L"DeviceLayout"));
    return tiles ? dynamic_cast<DirectUICore::CButtonUI*>(tiles->GetItemAt(index)) : nullptr;
  }
  // The unused dialog parameter keeps the two overloads callable in the same way. A null control
  // ends in a test failure instead of a crash.
  void Click(CScanCodeOverPlayDlg*, DirectUICore::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(ClickControl(control));
  }
  // Looks the control up by name and adds that name to the failure message, which the overload
  // above cannot know.
  void Click(CScanCodeOverPlayDlg* dialog, const wchar_t* name) {
    ASSERT_NO_FATAL_FAILURE(Click(dialog, dialog->FindControl(name))) << vexbase::WideToUtf8(name);
  }
  // The screen chooser opened, then its one- or four-screen button.
  void ChooseScreens(CScanCodeOverPlayDlg* dialog, const wchar_t* button) {
    // The two mode buttons can be clicked only while the chooser is open. The check keeps a
    // chooser that a test has already opened from being clicked a second time.
    if (!dialog->FindControl(button)->IsVisible()) Click(dialog, L"BtnChangeSCreen");
    Click(dialog, button);
  }
  void Search(CScanCodeOverPlayDlg* dialog, const std::wstring& text) {
    // A failed retype returns here, before the search button is clicked, so old text in the field
    // is not searched by mistake.
    ASSERT_TRUE(RetypeControl(dialog->FindControl(L"EditCommodityId"), text));
    Click(dialog, L"BtnScanSearch");
  }
  int CallsOf(const std::string& prefix) const {
    int n = 0;
    // rfind with start position 0 matches only at the beginning of the call text. Callers end the
    // prefix with a space so that a longer function name with the same beginning is not counted.
    for (const std::string& call : FakeHublet::Get().Calls()) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  HandOverScanPage page_;
  std::vector<ScanCodeRecord> records_;
  SdkScanStoreItem store_;
};

// Both passes use the same page and the same dialog, with no release between them. The second pass
// therefore also covers a hand-over to a dialog that has been used before, and its check of the
// cell text depends on the order of the cases.
TEST_F(FrontdeskScanPlayDlgTest, TheHandOverPlaysTheFirstScanFromTenSecondsBeforeItInEitherOrderOfAnswers) {
  struct Case {
    const char* what;
    bool devicesFirst;
  } const cases[] = {{"devices, then goods", true}, {"goods, then devices", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hub().qzsdk().scanPlayStarts.clear();
    if (c.devicesFirst) {
      page_.HandDevicesToPlayback({ScanPlayDevice(11, 2)});
      EXPECT_TRUE(Starts().empty()) << "no goods yet";
      page_.HandGoodsToPlayback(Goods(), store_, true);
    } else {
      page_.HandGoodsToPlayback(Goods(), store_, true);
      // The first pass has already handed over device 11, so this also shows that new goods alone
      // do not start the devices of an earlier hand-over.
      EXPECT_TRUE(Starts().empty()) << "no devices yet";
      page_.HandDevicesToPlayback({ScanPlayDevice(11, 2)});
    }
    ui().Pump();
    CScanCodeOverPlayDlg* dialog = GetScanCodePlayDlg();
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].time, kFirstScan - 10);
    EXPECT_EQ(Starts()[0].storeId, 7);
    EXPECT_EQ(Starts()[0].deviceAutoId, 11);
    EXPECT_EQ(Starts()[0].channelId, 2);
    EXPECT_EQ(Starts()[0].window, dialog->Cell(0)->GetHWND());
    // The logged call gives store, device, channel and start time in that order, here 7 11 2
    // 1797415190.
    EXPECT_TRUE(hub().Called("HubletQzSdk.StartPlayBack_ScanCode 7 11 2 " + std::to_string(kFirstScan - 10)));
    EXPECT_EQ(dialog->ScreenMode(), 1) << "one device: one screen";
    EXPECT_FALSE(dialog->FindControl(L"cellBox1")->IsVisible());
    // The timeline is centred on the start of the video, not on the scan itself. The search for
    // the next scan builds on this 10 second offset.
    EXPECT_EQ(dialog->Scale(0)->GetCentreTime(), static_cast<uint32_t>(kFirstScan - 10));
    EXPECT_EQ(dialog->Scale(0)->BoundVideoWindow(), dialog->Cell(0)->GetHWND());
    EXPECT_EQ(dialog->FindControl(L"lbTitleName")->GetText(), L"North-" + LangText("STRING_CASH_OVERLAY_VIDEO"));
    EXPECT_EQ(dialog->FindControl(L"LbOverlayNum")->GetText(), L"3");
    EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
    EXPECT_EQ(GetAppContext()->hScanCodePlayDlg, dialog->GetHWND());
    // Cell 3 is hidden in one-screen mode and is still registered, so registration does not depend
    // on the number of screens shown.
    EXPECT_TRUE(ScanCodePlayWnds::GetInstance()->Contains(VexHandleValue(dialog->Cell(3)->GetHWND())));
    DirectUICore::CControlUI* stateText = dialog->Cell(1)->FindWindowControl(L"TipText");
    ASSERT_NE(stateText, nullptr);
    // The first pass plants a visible text in a cell that plays nothing, and the second pass
    // checks that it is gone. Swapping the two cases would leave the check with nothing to find.
    if (c.devicesFirst) {
      stateText->SetText(L"stale");
      stateText->SetVisible(true);
    } else {
      EXPECT_EQ(stateText->GetText(), L"") << "the hand-over clears the cells' texts";
      EXPECT_FALSE(stateText->IsVisible());
    }
  }
}

TEST_F(FrontdeskScanPlayDlgTest, TheWindowFitsALowScreenWithItsDeviceButtonsOnIt) {
  struct Case {
    const char* screen;
    int workHeight;  // the primary screen's, above its 40-pixel task bar
    int height;      // the window's: the layout's 900 at most, its least 700
  } const cases[] = {{"1920x1080+0+0", 1040, 900}, {"1280x800+0+0", 760, 760}, {"1280x600+0+0", 560, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // The monitors have to be in place before HandOver, because the dialog takes its height from
    // the work area.
    vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors(c.screen));
    CScanCodeOverPlayDlg* dialog = HandOver(1);
    RECT window{};
    GetWindowRect(dialog->GetHWND(), &window);
    EXPECT_EQ(window.right - window.left, 1000);
    EXPECT_EQ(window.bottom - window.top, c.height);
    EXPECT_GE(window.top, 0);
    // Positions are valid only after a layout pass, so this has to run before GetPos. The button's
    // rectangle is relative to the window, hence the window.top added below.
    dialog->GetPaintManager().UpdateLayout();
    const RECT button = DeviceButton(dialog, 0)->GetPos();
    EXPECT_GT(button.bottom, button.top);
    EXPECT_LE(window.top + button.bottom, window.bottom) << "the device button inside the window";
    // In the 1280x600 case the least height of 700 is more than the 560 available, so the window
    // cannot end inside the work area and the check is left out.
    if (c.height <= c.workHeight) {
      EXPECT_LE(window.bottom, c.workHeight) << "and the window in the work area";
    }
    // Without the release the next pass would get the dialog sized for the previous screen.
    ReleaseScanCodePlayDlg();
  }
  // The monitor setup belongs to the process and not to the fixture, so it is put back for the
  // tests that follow.
  vexwin32::headless::SetMonitors(vexwin32::headless::ParseMonitors("1920x1080+0+0"));
}

TEST_F(FrontdeskScanPlayDlgTest, FiveDevicesFillFourScreensWithTheFirstFour) {
  CScanCodeOverPlayDlg* dialog = HandOver(5);
  EXPECT_EQ(dialog->ScreenMode(), 4);
  ASSERT_EQ(Starts().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(CellOfStart(dialog, i), static_cast<int>(i));
    EXPECT_EQ(Starts()[i].deviceAutoId, static_cast<int>(11 + i));
    EXPECT_EQ(Starts()[i].time, kFirstScan - 10);
  }
  // Each start makes its cell the current one, so after four starts the last cell, index 3, is
  // current. The fifth device has a button but no cell.
  EXPECT_EQ(dialog->CurrentIndex(), 3);
  ASSERT_NE(DeviceButton(dialog, 4), nullptr);
  EXPECT_EQ(DeviceButton(dialog, 4)->GetText(), L"Camera 15");
  EXPECT_EQ(DeviceButton(dialog, 4)->GetToolTip(), L"Camera 15");
  // The tag is the device's index in the list, not its id: 4 for device 15.
  EXPECT_EQ(DeviceButton(dialog, 4)->GetTag(), 4u);
  EXPECT_EQ(DeviceButton(dialog, 5), nullptr);
}

// With one screen the current cell is used. With four it is the current cell if free, otherwise
// the first free one, and the current cell again when none is free. In the first case cell 0 is
// current and busy, 1 is busy too, so the video goes to 2 and not to 3.
TEST_F(FrontdeskScanPlayDlgTest, ADeviceClickPlaysInTheCellChooseCellGives) {
  struct Case {
    const char* what;
    int screens;
    int current;
    std::vector<int> busy;
    int expected;
  } const cases[] = {
      {"four screens, cells 0 and 1 busy, current 0", 4, 0, {0, 1}, 2},
      {"four screens, the current cell free", 4, 1, {0, 2}, 1},
      {"four screens, all busy: the current cell", 4, 2, {0, 1, 2, 3}, 2},
      {"one screen: always the current cell", 1, 0, {0}, 0},
  };
  CScanCodeOverPlayDlg* dialog = HandOver(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Frees the cells, so that just the ones listed in the case are busy. The mode and the current
    // cell are carried over from the previous pass and set again below.
    hub().qzsdk().playStates.clear();
    ChooseScreens(dialog, c.screens == 1 ? L"BtnOneScreen" : L"BtnFourScreen");
    Select(dialog, c.current);
    ASSERT_EQ(dialog->CurrentIndex(), c.current);
    // Ids from 90 up match none of the devices 11 to 16. A busy cell that played device 16 would
    // turn the click below into a stop.
    for (int cell : c.busy) Busy(dialog, cell, 90 + cell);
    hub().qzsdk().scanPlayStarts.clear();
    Click(dialog, DeviceButton(dialog, 5));
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(CellOfStart(dialog, 0), c.expected);
    EXPECT_EQ(Starts()[0].deviceAutoId, 16);
    // The new playback also moves the selection: the chosen cell becomes current and alone carries
    // the highlighted border.
    EXPECT_EQ(dialog->CurrentIndex(), c.expected);
    EXPECT_EQ(dialog->Cell(c.expected)->GetBorderColor(), 0xFFF9911Bu);
    for (int i = 0; i < kScanPlayCellCount; ++i) {
      if (i == c.expected) continue;
      EXPECT_EQ(dialog->Cell(i)->GetBorderColor(), 0xFFD7D7D7u) << "cell " << i;
    }
  }
}

TEST_F(FrontdeskScanPlayDlgTest, ClickingThePlayingDeviceAgainStopsIt) {
  CScanCodeOverPlayDlg* dialog = HandOver(2);
  // Puts device 12, the one behind button 1, into cell 0, although the hand-over gave it cell 1.
  // The click has to go by the play state to find it.
  Busy(dialog, 0, 12);
  hub().qzsdk().scanPlayStarts.clear();
  // Taken after the hand-over, which may have stopped players itself, so only the click's own stop
  // is counted.
  const int stopsBefore = hub().CallCount("HubletQzSdk.StopAlartPlayer");
  Click(dialog, DeviceButton(dialog, 1));
  EXPECT_TRUE(Starts().empty());
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopAlartPlayer"), stopsBefore + 1);
}

TEST_F(FrontdeskScanPlayDlgTest, AnEndedRecordIsFollowedByTheNextAndTheLastByTheFirst) {
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  PlayWndInfo& playing = Busy(dialog, 0, 11);
  // The next scan is found from the timeline's centre plus the 10 second lead. The centre starts
  // at kFirstScan - 10, which is scan 1, so scan 2 at +30 follows, then +95, then the wrap to the
  // first. The fourth value shows that the round goes on after the wrap.
  const int64_t expected[] = {kFirstScan + 30, kFirstScan + 95, kFirstScan, kFirstScan + 30};
  for (int64_t scan : expected) {
    hub().qzsdk().scanPlayStarts.clear();
    // The last argument is the reason, and 1 stands for a record that has ended. The first is a
    // pointer to the play record, which works because SendMessageW returns after the dialog has
    // handled it.
    SendMessageW(dialog->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&playing), 1);
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].time, scan - 10);
    EXPECT_EQ(Starts()[0].window, dialog->Cell(0)->GetHWND());
    EXPECT_EQ(Starts()[0].deviceAutoId, 11);
    EXPECT_EQ(Starts()[0].channelId, 1);
    EXPECT_EQ(dialog->Scale(0)->GetCentreTime(), static_cast<uint32_t>(scan - 10));
  }
  // A timeline moved away from every scan has no next record.
  dialog->Scale(0)->SetDayTime(static_cast<uint32_t>(kFirstScan + 500));
  hub().qzsdk().scanPlayStarts.clear();
  SendMessageW(dialog->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&playing), 1);
  EXPECT_TRUE(Starts().empty());
}

TEST_F(FrontdeskScanPlayDlgTest, ADayListedNewestFirstPlaysFromItsEarliestScanOnInTime) {
  // Listed first is the latest scan, so a dialog that simply took the first entry would start at
  // +85 and not at -10.
  records_ = {ScanPlayRecord(3, kFirstScan + 95), ScanPlayRecord(1, kFirstScan), ScanPlayRecord(2, kFirstScan + 30)};
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  ASSERT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Starts()[0].time, kFirstScan - 10) << "the scan the range starts at";
  std::vector<std::string> order;
  for (const ScanCodeRecord& record : dialog->Records()) order.push_back(record.id);
  // The dialog keeps its records sorted by time, and the step to the next scan relies on that
  // order.
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3"}));
  PlayWndInfo& playing = Busy(dialog, 0, 11);
  hub().qzsdk().scanPlayStarts.clear();
  SendMessageW(dialog->GetHWND(), WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&playing), 1);
  ASSERT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Starts()[0].time, kFirstScan + 30 - 10) << "the next scan in time";
}

TEST_F(FrontdeskScanPlayDlgTest, TheSearchHistoryKeepsFiveDistinctTextsAndNeverThePlaceholder) {
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  struct Step {
    std::wstring typed;
    size_t historyAfter;
    bool searched;
  } const steps[] = {
      {L"A-1", 1, true},  {L"A-1", 1, true},  {L"  ", 1, false}, {LangText("STRING_SCAN_SEARCH_TIP"), 1, false},
      {L"B-2", 2, true},  {L"C-3", 3, true},  {L"D-4", 4, true}, {L"E-5", 5, true},
      {L"F-6", 5, true},
  };
  // A repeated text is searched again but not added twice, while blanks and the hint text cause no
  // search at all. Once five texts are held a new one is not added and no old one is dropped, so
  // E-5 stays last after F-6.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.typed.begin(), s.typed.end()));
    const int before = CallsOf("HubletMain.ScanGetCommodityDetail 0 ");
    Search(dialog, s.typed);
    EXPECT_EQ(dialog->SearchHistory().size(), s.historyAfter);
    EXPECT_EQ(CallsOf("HubletMain.ScanGetCommodityDetail 0 "), before + (s.searched ? 1 : 0));
  }
  EXPECT_EQ(dialog->SearchHistory(), (std::vector<std::string>{"A-1", "B-2", "C-3", "D-4", "E-5"}));
  EXPECT_TRUE(hub().Called("HubletMain.ScanGetCommodityDetail 0 F-6")) << "a sixth text is searched, not kept";
}

TEST_F(FrontdeskScanPlayDlgTest, ALongGoodsIdIsCutToFortyBytesOnACharacterBoundary) {
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  Search(dialog, std::wstring(13, L'\u53e0') + L"xyz");  // 39 bytes of three-byte characters, then ASCII
  ASSERT_EQ(dialog->SearchHistory().size(), 1u);
  // 13 characters of three bytes make 39 and xyz brings it to 42. The cut at 40 keeps x and drops
  // y and z.
  EXPECT_EQ(dialog->SearchHistory()[0].size(), 40u);
  EXPECT_EQ(dialog->SearchHistory()[0].substr(39), "x");
}

TEST_F(FrontdeskScanPlayDlgTest, FocusEmptiesThePlaceholderAndOpensTheHistoryOnlyWhenThereIsOne) {
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  DirectUICore::CControlUI* edit = dialog->FindControl(L"EditCommodityId");
  ASSERT_EQ(edit->GetText(), LangText("STRING_SCAN_SEARCH_TIP"));
  Click(dialog, edit);
  EXPECT_EQ(edit->GetText(), L"");
  EXPECT_EQ(DirectUICore::CMenuWnd::GetCurrent(), nullptr) << "an empty history opens no menu";
  // Clicking another control takes the focus from the field, and that is what brings the hint
  // back.
  Click(dialog, L"lbTitleName");
  EXPECT_EQ(edit->GetText(), LangText("STRING_SCAN_SEARCH_TIP")) << "the hint is back once the field is left empty";

  Search(dialog, L"A-1");
  Search(dialog, L"B-2");
  // The user empties the field and leaves it: its hint is back, and the
  // next click into it opens the history.
  Click(dialog, edit);
  // Emptying the field does not restore the hint by itself. The click on the title below has to
  // come first, and the next click then gives the field the focus again.
  edit->SetText(L"");
  Click(dialog, L"lbTitleName");
  Click(dialog, edit);
  DirectUICore::CMenuWnd* menu = DirectUICore::CMenuWnd::GetCurrent();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetItemList()->GetCount(), 2);
  DirectUICore::CControlUI* second = menu->GetItemList()->GetItemAt(1);
  EXPECT_EQ(second->GetName(), L"CommodityId");
  // The menu lists the texts in the order they were searched, so the item at index 1 is the second
  // search.
  EXPECT_EQ(second->GetText(), L"B-2");
  ASSERT_TRUE(ClickControl(second));
  EXPECT_EQ(edit->GetText(), L"B-2");
  // The open menu is held globally, so it is closed and its messages are pumped before the fixture
  // is taken down.
  DirectUICore::CMenuWnd::CloseCurrent();
  ui().Pump();
}

TEST_F(FrontdeskScanPlayDlgTest, PlayerNoticesReachTheCellsTimelinesAndDeviceButtons) {
  CScanCodeOverPlayDlg* dialog = HandOver(2);
  PlayWndInfo& playing = Busy(dialog, 0, 11);
  const HWND dlg = dialog->GetHWND();

  // Carries the play record, and from it the dialog takes the device serial for the timeline and
  // for the shared window list.
  SendMessageW(dlg, WM_UI_PLAY_START_RESULT, reinterpret_cast<WPARAM>(&playing), 0);
  EXPECT_EQ(dialog->Scale(0)->GetDeviceSn(), "SCAN-SN");
  EXPECT_EQ(ScanCodePlayWnds::GetInstance()->windows[0].deviceSn, "SCAN-SN");
  const auto queries = hub().qzsdk().ReplayCallsOf("QueryLocalHistory");
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.back().key, "SCAN-SN");
  // The history query begins 43200 seconds, or 12 hours, before the timeline's centre: 1797415190
  // - 43200 = 1797371990.
  EXPECT_EQ(queries.back().first, kFirstScan - 10 - 43200);

  // The loading, loaded and pause notices carry the window handle as a number, while the start
  // result, the play failure and the network failure carry a pointer to the play record. Mixing
  // the two up would make the dialog read a handle as an address.
  SendMessageW(dlg, WM_UI_PLAYER_LOADING, VexHandleValue(dialog->Cell(0)->GetHWND()), 0);
  EXPECT_EQ(DeviceButton(dialog, 0)->GetTextColor(), 0xFFF5912Fu) << "the playing camera's button";
  EXPECT_NE(DeviceButton(dialog, 1)->GetTextColor(), 0xFFF5912Fu);
  // The tip appears after a delay, and it needs the goods list in the cell to find the scan near
  // the playing time.
  ui().Advance(kScanFirstTipMs);
  EXPECT_TRUE(dialog->Cell(0)->TipVisible()) << "the goods list reached the cell";
  EXPECT_EQ(dialog->Cell(0)->CurrentTip().create_time, records_[0].create_time);

  // Unchecking the box hides the tips; checking it lets them show again.
  auto* overlay = dynamic_cast<DirectUICore::CCheckBoxUI*>(dialog->FindControl(L"BtnShowOverlayInfo"));
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->GetCheck());
  Click(dialog, overlay);
  EXPECT_FALSE(overlay->GetCheck());
  EXPECT_FALSE(dialog->OverlayInfo());
  EXPECT_FALSE(dialog->Cell(0)->TipVisible());
  Click(dialog, overlay);
  EXPECT_TRUE(dialog->Cell(0)->TipVisible());

  auto* play = dynamic_cast<DirectUICore::COptionUI*>(dialog->FindControl(L"BtnPlay"));
  ASSERT_NE(play, nullptr);
  // Sets a known starting state, so the checks below show what each pause notice does to the
  // button.
  play->Selected(false, false);
  ASSERT_EQ(dialog->CurrentIndex(), 1) << "two devices: the second cell started last";
  SendMessageW(dlg, WM_UI_PAUSE_STATE, VexHandleValue(dialog->Cell(0)->GetHWND()), 0);
  EXPECT_FALSE(play->IsSelected()) << "not the current cell";
  // From here the same notice that was ignored above does move the button, because cell 0 is now
  // current.
  Select(dialog, 0);
  ASSERT_FALSE(hub().qzsdk().speakerStates.empty());
  EXPECT_EQ(hub().qzsdk().speakerStates.back(), std::make_pair(dialog->Cell(1)->GetHWND(), 0))
      << "the cell left loses the speaker";
  SendMessageW(dlg, WM_UI_PAUSE_STATE, VexHandleValue(dialog->Cell(0)->GetHWND()), 0);
  EXPECT_TRUE(play->IsSelected());
  EXPECT_EQ(play->GetToolTip(), LangText("STRING_PAUSE_VEP"));
  // Writes into the fake's table through the reference. The notice itself carries no pause state,
  // so the dialog has to read it from there.
  playing.nPaused = 1;
  SendMessageW(dlg, WM_UI_PAUSE_STATE, VexHandleValue(dialog->Cell(0)->GetHWND()), 0);
  EXPECT_FALSE(play->IsSelected());
  EXPECT_EQ(play->GetToolTip(), LangText("STRING_PLAY_VEP"));
  Click(dialog, L"BtnPlay");
  EXPECT_TRUE(hub().Called("HubletQzSdk.SetPausePlay 0")) << "paused: resumed";

  // Reason 2 returns the camera's button to its plain colour. Reason 5, further down, also clears
  // the timeline, the tip and the serial in the window list.
  SendMessageW(dlg, WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&playing), 2);
  EXPECT_EQ(DeviceButton(dialog, 0)->GetTextColor(), 0xFF525252u);
  // Gives the timeline a state other than -1, so the check after the close proves a reset.
  dialog->Scale(0)->SetDeviceState(1);
  SendMessageW(dlg, WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&playing), 5);
  EXPECT_EQ(dialog->Scale(0)->GetDeviceState(), -1) << "a closed cell's timeline is cleared";
  EXPECT_EQ(dialog->Scale(0)->BoundVideoWindow(), nullptr);
  EXPECT_FALSE(dialog->Cell(0)->TipVisible());
  EXPECT_EQ(ScanCodePlayWnds::GetInstance()->windows[0].deviceSn, "");

  SendMessageW(dlg, WM_UI_PLAYER_LOADED, VexHandleValue(dialog->Cell(0)->GetHWND()), 0);
  EXPECT_EQ(dialog->Cell(0)->GetPlayStateCode(), kCellStreamShown);
  SendMessageW(dlg, WM_UI_NETWORK_DATA_FAILED, reinterpret_cast<WPARAM>(&playing), 0);
  EXPECT_EQ(dialog->Cell(0)->GetPlayStateCode(), kCellPlayInfo);

  PlayWndInfo stranger = playing;
  // Device, serial and store are the same as in the real record and only the window differs.
  // Reason 1 would start the next scan for a cell the dialog owns.
  stranger.hWnd = 0xBEEF;
  hub().qzsdk().scanPlayStarts.clear();
  SendMessageW(dlg, WM_UI_PLAY_FAILED, reinterpret_cast<WPARAM>(&stranger), 1);
  EXPECT_TRUE(Starts().empty()) << "a window no cell owns is ignored";
}

TEST_F(FrontdeskScanPlayDlgTest, PlayWithoutVideoWarnsAndASearchAnswerAsksTheStoresDay) {
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  // With no play state left the current cell has no video, so the play button may only warn and
  // must not reach the player.
  hub().qzsdk().playStates.clear();
  Click(dialog, L"BtnPlay");
  EXPECT_EQ(ui().Text(L"note"), LangText("STRING_SEL_NO_RT_WND_VCP"));
  EXPECT_FALSE(hub().Called("HubletQzSdk.SetPausePlay 1"));

  // Store 8 differs from the store handed over, so the requests below show that the store comes
  // from the answer's record.
  ScanCodeRecord found = ScanPlayRecord(9, kFirstScan + 3600, "8");
  found.store_less = 1;
  SdkResult failed{};
  failed.nCode = 5;
  // A result with a code other than 0 is dropped before the record is used, so no list is asked
  // for.
  SendMessageW(dialog->GetHWND(), WM_UI_SCAN_REPLAY_TIME, reinterpret_cast<WPARAM>(&failed),
               reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(CallsOf("HubletMain.ScanGetCommodityList "), 0);
  SdkResult ok{};
  SendMessageW(dialog->GetHWND(), WM_UI_SCAN_REPLAY_TIME, reinterpret_cast<WPARAM>(&ok),
               reinterpret_cast<LPARAM>(&found));
  // The range runs 24 hours from the found scan, not from midnight: kFirstScan + 3600 is 11:00, so
  // it ends at 11:00 on the next day.
  EXPECT_TRUE(hub().Called("HubletMain.ScanGetCommodityList 1 1 500 0 8 2026-12-16 11:00:00 2026-12-17 11:00:00 0"));
  EXPECT_TRUE(hub().Called("HubletMain.ScanCodeGetDeviceList 8"));
}

TEST_F(FrontdeskScanPlayDlgTest, ScreenButtonsAndClosingHideTheDialogAndStopEveryCell) {
  CScanCodeOverPlayDlg* dialog = HandOver(2);
  DirectUICore::CControlUI* change = dialog->FindControl(L"BtnChangeSCreen");
  // The source rectangle picks one picture from a strip: it starts at 130 before the chooser
  // opens, at 195 while it is open and at 65 after one screen is chosen.
  EXPECT_EQ(change->GetBkImage(), L"file='BTN_SCREEN_CHANGE.png' source='130,0,195,65'");
  Click(dialog, L"BtnChangeSCreen");
  EXPECT_TRUE(dialog->FindControl(L"ScreenContainer")->IsVisible());
  EXPECT_EQ(change->GetBkImage(), L"file='BTN_SCREEN_CHANGE.png' source='195,0,260,65'");
  ChooseScreens(dialog, L"BtnOneScreen");
  EXPECT_EQ(dialog->ScreenMode(), 1);
  EXPECT_FALSE(dialog->FindControl(L"BtnOneScreen")->IsEnabled());
  EXPECT_TRUE(dialog->FindControl(L"BtnFourScreen")->IsEnabled());
  EXPECT_EQ(change->GetBkImage(), L"file='BTN_SCREEN_CHANGE.png' source='65,0,130,65'");
  DirectUICore::CControlUI* area = dialog->FindControl(L"VideoLayout");
  ui().Pump();
  EXPECT_GT(area->GetHeight(), 400);
  // One-screen mode shows the cell that is current, which need not be cell 0: after a hand-over of
  // two devices it is cell 1.
  const std::wstring shown = L"cellBox" + std::to_wstring(dialog->CurrentIndex());
  EXPECT_EQ(dialog->FindControl(shown)->GetHeight(), area->GetHeight()) << "the current cell over the whole area";
  for (int i = 0; i < kScanPlayCellCount; ++i)
    EXPECT_EQ(dialog->FindControl(L"cellBox" + std::to_wstring(i))->IsVisible(), i == dialog->CurrentIndex());
  ChooseScreens(dialog, L"BtnFourScreen");
  EXPECT_EQ(dialog->ScreenMode(), 4);
  EXPECT_TRUE(dialog->FindControl(L"cellBox3")->IsVisible());
  ui().Pump();
  // Two rows share the height less a gap of 4 pixels, and each box gives 40 pixels to its
  // timeline. An area of 604 would give boxes of 300 and pictures of 260.
  EXPECT_EQ(dialog->FindControl(L"cellBox3")->GetHeight(), (area->GetHeight() - 4) / 2);
  EXPECT_EQ(dialog->Cell(3)->GetHeight(), dialog->FindControl(L"cellBox3")->GetHeight() - 40) << "over its timeline";

  Busy(dialog, 1, 12);
  // Gives timeline 1 a serial, so there is something for the delayed clean-up to remove.
  SendMessageW(dialog->GetHWND(), WM_UI_PLAY_START_RESULT,
               reinterpret_cast<WPARAM>(&hub().qzsdk().playStates[dialog->Cell(1)->GetHWND()]), 0);
  ASSERT_EQ(dialog->Scale(1)->GetDeviceSn(), "SCAN-SN");
  const int stops = hub().CallCount("HubletQzSdk.StopAlartPlayer");
  Click(dialog, L"BtnTitleClose");
  // One stop for each cell, whether it was playing or not.
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopAlartPlayer"), stops + kScanPlayCellCount);
  EXPECT_TRUE(IsWindow(dialog->GetHWND())) << "closing only hides";
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(GetAppContext()->hScanCodePlayDlg, nullptr);
  EXPECT_EQ(dialog->CurrentIndex(), 0);
  // Checked one millisecond before the timer is due and again when it is due, so both an early and
  // a missing clean-up are caught.
  ui().Advance(kScanPlayCleanMs - 1);
  EXPECT_EQ(dialog->Scale(1)->GetDeviceSn(), "SCAN-SN");
  ui().Advance(1);
  EXPECT_EQ(dialog->Scale(1)->GetDeviceSn(), "") << "the clean-up a second later";

  page_.HandGoodsToPlayback(Goods(), store_, true);
  ui().Pump();
  EXPECT_EQ(GetScanCodePlayDlg(), dialog) << "the same dialog comes back";
  EXPECT_TRUE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(GetAppContext()->hScanCodePlayDlg, dialog->GetHWND());
}

TEST_F(FrontdeskScanPlayDlgTest, ADraggedTimelinePlaysItsCellsDeviceFromTheChosenTime) {
  CScanCodeOverPlayDlg* dialog = HandOver(2);
  SdkChannelInfo channel{};
  // Cell 0 was handed device 11 and cell 1 device 12, both on channel 1. Starts with device 12 and
  // channel 3 therefore prove that the dialog looks the serial up in the device module.
  channel.nDeviceAutoId = 12;
  channel.nChannelId = 3;
  std::strcpy(channel.achSerial, "SCAN-SN");
  hub().device().channels["SCAN-SN"] = channel;
  struct Case {
    const char* what;
    int cell;
    const char* serial;
    bool plays;
  } const cases[] = {{"a known device", 0, "SCAN-SN", true},
                     {"the other cell's timeline", 1, "SCAN-SN", true},
                     {"a device the device module does not know", 0, "GONE", false}};
  ChooseScreens(dialog, L"BtnFourScreen");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CScanScaleUI* scale = dialog->Scale(c.cell);
    scale->SetDeviceSn(c.serial);
    hub().qzsdk().scanPlayStarts.clear();
    // The user drags the timeline 80 pixels left: the time under its
    // middle line moves that share of the span shown later.
    dialog->GetPaintManager().UpdateLayout();
    // Read anew in each pass, because the drags before it have already moved the timeline.
    const uint32_t before = scale->GetCentreTime();
    // For example, a span of 86400 seconds over 960 pixels makes 80 pixels worth 7200 seconds. The
    // division drops the fraction, and the centre has to match exactly.
    const uint32_t t = before + static_cast<uint32_t>(int64_t(80) * scale->Span() / scale->ScaleWidth());
    ASSERT_TRUE(DragAcross(scale, -80, 1));
    ASSERT_EQ(scale->GetCentreTime(), t);
    // With an unknown serial the timeline still moves, as checked above, but nothing is played.
    ASSERT_EQ(Starts().size(), c.plays ? 1u : 0u);
    if (!c.plays) continue;
    EXPECT_EQ(Starts()[0].window, dialog->Cell(c.cell)->GetHWND());
    EXPECT_EQ(Starts()[0].time, t);
    EXPECT_EQ(Starts()[0].storeId, 7);
    EXPECT_EQ(Starts()[0].deviceAutoId, 12);
    EXPECT_EQ(Starts()[0].channelId, 3);
  }
}

// The system's close message has to end like the title bar's button: the window is kept for the
// next hand-over and the context's handle is cleared. It stops the hidden cells too, although one
// device uses one screen.
TEST_F(FrontdeskScanPlayDlgTest, TheWindowsCloseOnlyHidesItAndStopsTheCells) {
  CScanCodeOverPlayDlg* dialog = HandOver(1);
  const int stops = hub().CallCount("HubletQzSdk.StopAlartPlayer");
  SendMessageW(dialog->GetHWND(), WM_CLOSE, 0, 0);
  ui().Pump();
  EXPECT_TRUE(IsWindow(dialog->GetHWND()));
  EXPECT_FALSE(IsWindowVisible(dialog->GetHWND()));
  EXPECT_EQ(hub().CallCount("HubletQzSdk.StopAlartPlayer"), stops + kScanPlayCellCount);
  EXPECT_EQ(GetAppContext()->hScanCodePlayDlg, nullptr);
}

}  // namespace
